#pragma once
#include "app/FileTextJob.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Reads the text of the open archive's files in the background: a thread of the lowest
// priority with its own connection to the archive. It reads what waits, then sleeps
// until woken (new files were attached) or a while has passed (another program may have
// added files). Pausing stops the file being read (its child process); after resuming
// it goes on at the page after the last one kept.
class FileTextWorker : public QThread
{
    Q_OBJECT
public:
    explicit FileTextWorker(QObject* parent = nullptr);
    ~FileTextWorker() override;

    // Starts reading the archive at archivePath (files in filesFolder), after stopping
    // the reading of any earlier archive.
    void startFor(const QString& archivePath, const QString& filesFolder);
    // Stops and waits for the thread.
    void stopReading();
    // New files may be listed: look again soon.
    void wake();
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // How long the thread sleeps when nothing wakes it.
    static constexpr int kLookAgainMs = 5 * 60 * 1000;

Q_SIGNALS:
    // done of total files of this round; done == total when the round has ended.
    void progress(int done, int total);
    // A round could not read on (archive busy, recognition data missing).
    void problem(const QString& text);

protected:
    void run() override;

private:
    void lowerPriority();

    QString m_archive;
    QString m_folder;
    FileTextJob::Control m_control;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_paused{false};
    bool m_woken = false;   // under m_mutex
};
