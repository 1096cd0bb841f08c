/*
 * Owns the life of the SANE library in the process: load, init, open devices, exit. Public methods
 * lock for themselves and call one another, which works because the lock is recursive. m_open
 * lists the handles that close() must still end, so devices have to be opened and closed through
 * this class.
 */
#include "scan/SaneSession.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {
void closeSaneSession()
{
    SaneSession::instance().close();
}
} // namespace

SaneSession& SaneSession::instance()
{
    static SaneSession session;
    return session;
}

bool SaneSession::start()
{
    QMutexLocker guard(&m_lock);
    if (m_started)
        return true;
    if (m_closed)
        return false;
    // A loaded table survives stop(), so a restart or a retry after a failed init does not load
    // the library again.
    if (!m_api.loaded() && !m_api.load(m_libraryName))
        return false;
    SANE_Int version = 0;
    m_started = m_api.init(&version, nullptr) == SANE_STATUS_GOOD;
    // The application object ends inside main, while every backend is still whole.
    if (m_started && !m_closeAtAppEnd && QCoreApplication::instance()) {
        m_closeAtAppEnd = true;
        qAddPostRoutine(&closeSaneSession);
    }
    return m_started;
}

bool SaneSession::restart()
{
    QMutexLocker guard(&m_lock);
    stop();
    return start();
}

void SaneSession::stop()
{
    QMutexLocker guard(&m_lock);
    if (m_started)
        m_api.exit();
    // Handles are only forgotten here, not closed one by one; a later closeDevice() on one of them
    // does nothing.
    m_open.clear();
    m_started = false;
}

void SaneSession::close()
{
    // A scan thread stuck in a backend holds the lock; SANE cannot be ended under it.
    if (!m_lock.tryLock(3000))
        return;
    if (m_started) {
        for (SANE_Handle h : std::as_const(m_open)) {
            m_api.cancel(h);
            // Calls the library directly, because closeDevice() would change m_open during the
            // loop.
            m_api.close(h);
        }
    }
    stop();
    m_closed = true;
    m_lock.unlock();
}

SANE_Status SaneSession::open(const QString& device, SANE_Handle* handle)
{
    QMutexLocker guard(&m_lock);
    *handle = nullptr;
    if (!m_started)
        return SANE_STATUS_INVAL;
    const SANE_Status rc = m_api.open(device.toUtf8().constData(), handle);
    if (rc == SANE_STATUS_GOOD && *handle)
        m_open.insert(*handle);
    return rc;
}

void SaneSession::closeDevice(SANE_Handle handle)
{
    QMutexLocker guard(&m_lock);
    // A handle that is unknown or already closed is ignored, so none is closed twice.
    if (!m_open.remove(handle))
        return;
    m_api.close(handle);
}

QList<ScanDevice> SaneSession::devices(int* status)
{
    QMutexLocker guard(&m_lock);
    QList<ScanDevice> found;
    if (!start()) {
        if (status)
            *status = SANE_STATUS_IO_ERROR;
        return found;
    }
    const SANE_Device** list = nullptr;
    const SANE_Status rc = m_api.getDevices(&list, SANE_FALSE);
    if (status)
        *status = rc;
    if (rc != SANE_STATUS_GOOD || !list)
        return found;
    // The list ends with a null pointer and belongs to SANE, so its texts are copied.
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        found.append({text(d->name), text(d->vendor), text(d->model), text(d->type)});
    }
    return found;
}

void SaneSession::setLibraryName(const QString& name)
{
    QMutexLocker guard(&m_lock);
    // Must come before the table is cleared, as it needs the old library's exit function.
    stop();
    m_api = SaneApi();
    m_libraryName = name;
}
