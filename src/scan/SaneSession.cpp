#include "scan/SaneSession.h"

#include <QMutexLocker>

SaneSession& SaneSession::instance()
{
    static SaneSession session;
    return session;
}

SaneSession::~SaneSession()
{
    stop();
}

bool SaneSession::start()
{
    QMutexLocker guard(&m_lock);
    if (m_started)
        return true;
    if (!m_api.loaded() && !m_api.load(m_libraryName))
        return false;
    SANE_Int version = 0;
    m_started = m_api.init(&version, nullptr) == SANE_STATUS_GOOD;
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
    m_started = false;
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
    stop();
    m_api = SaneApi();
    m_libraryName = name;
}
