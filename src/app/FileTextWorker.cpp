/*
 * Runs FileTextJob rounds on a thread of its own until told to stop. startFor stores the archive
 * and folder and starts the thread; run opens its own connection, reads what waits and then sleeps
 * on m_wakeUp. The other methods reach it through shared flags: m_control.cancel tells a running
 * round to end, and m_woken, set under m_mutex, ends the sleep.
 */
#include "app/FileTextWorker.h"
#include "db/ArchiveDatabase.h"

#include <QLockFile>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

FileTextWorker::FileTextWorker(QObject* parent) : QThread(parent) {}

FileTextWorker::~FileTextWorker()
{
    stopReading();
}

void FileTextWorker::startFor(const QString& archivePath, const QString& filesFolder)
{
    // The old thread must have ended first: run uses m_archive and m_folder without a lock, and
    // start does nothing while a QThread is running.
    stopReading();
    m_archive = archivePath;
    m_folder = filesFolder;
    m_stop = false;
    m_control.cancel = m_paused.load();
    start(QThread::LowestPriority);
}

void FileTextWorker::stopReading()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_control.cancel = true;
        m_wakeUp.wakeAll();
    }
    wait();
}

void FileTextWorker::wake()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_wakeUp.wakeAll();
}

void FileTextWorker::setPaused(bool paused)
{
    QMutexLocker lock(&m_mutex);
    m_paused = paused;
    m_control.cancel = paused || m_stop;
    m_woken = true;
    m_wakeUp.wakeAll();
}

// QThread's priority means nothing to Linux's normal scheduler; the thread's own nice
// value does: the window and other programs go first.
void FileTextWorker::lowerPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

void FileTextWorker::run()
{
    lowerPriority();
    TBazaDM dm;
    if (!dm.Connect(m_archive)) {
        Q_EMIT problem(dm.lastError());
        return;
    }
    QLockFile lock(FileTextJob::lockPathFor(m_archive));
    // With 0 the lock does not go stale by age, so a round may hold it for hours.
    lock.setStaleLockTime(0);
    while (!m_stop) {
        {
            QMutexLocker guard(&m_mutex);
            // Cleared before the round, not after it: a wake that comes during the round is still
            // seen below and leads to another round instead of a sleep.
            m_woken = false;
        }
        if (!m_paused) {
            // Another program (skrytnik-cli ocr, a second window) may be reading already.
            if (lock.tryLock(0)) {
                m_control.cancel = m_paused || m_stop;
                FileTextJob job(dm, m_folder);
                const FileTextJob::Outcome outcome =
                    job.run(m_control, [this] { Q_EMIT progress(m_control.done, m_control.total); });
                lock.unlock();
                if (!outcome.error.isEmpty())
                    Q_EMIT problem(outcome.error);
                if (!outcome.stopped)
                    Q_EMIT progress(m_control.done, m_control.done);
            }
        }
        QMutexLocker guard(&m_mutex);
        if (!m_stop && !m_woken)
            m_wakeUp.wait(&m_mutex, kLookAgainMs);
    }
}
