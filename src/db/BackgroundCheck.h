#pragma once
#include "db/CheckAtOpen.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

// The checks an open skips on a big archive (PRAGMA quick_check and the search index's
// own check), run after the open on a worker thread with its own connection at idle
// priority, at most once a day per archive; the day is remembered in sk.ini.
class BackgroundCheck : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString path;
        QString damage;               // what quick_check reported; empty when sound
        bool searchIndexBroken = false;
        bool completed = false;       // false: not checked (busy, gone, cancelled)
    };

    explicit BackgroundCheck(QObject* parent = nullptr);
    ~BackgroundCheck() override;   // cancels a running check

    // Whether archivePath is bigger than sizeLimit and was not checked on today.
    static bool isDue(const QString& settingsFile, const QString& archivePath, const QDate& today,
                      qint64 sizeLimit = kCheckAtOpenLimit);
    // Notes in settingsFile that archivePath was checked on day; false when it could not.
    static bool remember(const QString& settingsFile, const QString& archivePath, const QDate& day);

    // Starts the check of archivePath when it is due and no check runs; true when started.
    // finished() follows on this object's thread; the day is remembered once it completed.
    bool startIfDue(const QString& settingsFile, const QString& archivePath, qint64 sizeLimit = kCheckAtOpenLimit);
    bool isRunning() const;
    // Interrupts a running check and waits for its thread; finished() is not sent.
    void cancel();

    // The checks themselves, on the calling thread.
    static Result run(const QString& archivePath);

Q_SIGNALS:
    void finished(const BackgroundCheck::Result& result);

private:
    struct Shared;
    static Result run(const QString& archivePath, Shared* shared);

    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    Result m_result;
};

Q_DECLARE_METATYPE(BackgroundCheck::Result)
