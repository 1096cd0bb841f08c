/*
 * Keeps a process-wide list of temporary files behind one mutex and deletes them on request or
 * when the application object ends.
 */
#include "scan/ScanFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& listLock()
{
    static QMutex lock;
    return lock;
}
QStringList& list()
{
    static QStringList files;
    return files;
}
bool g_cleanupAtExit = false;
} // namespace

namespace ScanFiles {

void remember(const QString& path)
{
    QMutexLocker guard(&listLock());
    if (!list().contains(path))
        list().append(path);
    // Registered once, under the same lock; without an application object yet, the next call tries
    // again.
    if (!g_cleanupAtExit && QCoreApplication::instance()) {
        g_cleanupAtExit = true;
        qAddPostRoutine(&ScanFiles::removeAll);
    }
}

void removeAll()
{
    QMutexLocker guard(&listLock());
    // A file that cannot be removed is forgotten all the same.
    for (const QString& f : std::as_const(list()))
        QFile::remove(f);
    list().clear();
}

QStringList remembered()
{
    QMutexLocker guard(&listLock());
    return list();
}

} // namespace ScanFiles
