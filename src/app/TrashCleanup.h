#pragma once
#include "config/ProgramState.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// The start-up purge of trash items older than the user's limit, on a worker thread
// with its own connection: the list never waits for it.
class TrashCleanup : public QObject
{
    Q_OBJECT
public:
    explicit TrashCleanup(QObject* parent = nullptr);
    ~TrashCleanup() override;   // stops a running purge after its current item

    // Starts the purge of archivePath's items older than days (0: nothing to do).
    // serverPassword: what the program's own connection used, for a server archive.
    bool start(const QString& archivePath, const QString& serverPassword, const ProgramState& state, int days);
    bool isRunning() const;
    // Stops after the current item and waits for the thread.
    void stop();

    // The purge itself, on the calling thread; returns how many items went.
    static int run(const QString& archivePath, const QString& serverPassword, ProgramState state, int days,
                   const std::atomic_bool* stop = nullptr);

Q_SIGNALS:
    void finished(int purged);

private:
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_stop;
};
