/*
 * Runs one blocking query at a time on a worker thread and reports it by signal. The worker writes
 * m_reached and m_announced, and the owner reads them after finished(), so no lock is needed as
 * long as start() refuses a second worker. The ended thread object is kept until the next start()
 * or the destructor.
 */
#include "update/VersionCheck.h"
#include "update/UpdateRules.h"

#include <QThread>

VersionCheck::VersionCheck(const HttpOptions& options, QObject* parent) : QObject(parent), m_options(options) {}

VersionCheck::~VersionCheck()
{
    // The worker writes into this object's members, so they must outlive it.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool VersionCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void VersionCheck::ask(const QString& url, const HttpOptions& options, bool* reached, QString* announced)
{
    const HttpResult result = url.isEmpty() ? HttpResult{} : httpGetText(url, options);
    *reached = result.ok;
    *announced = result.ok ? UpdateRules::announcedVersion(result.body) : QString();
}

bool VersionCheck::start(const QString& url)
{
    if (isRunning())
        return false;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_thread = QThread::create([this, url, options = m_options] { ask(url, options, &m_reached, &m_announced); });
    // finished() is delivered here once the worker has stored its result.
    connect(m_thread, &QThread::finished, this, [this] { Q_EMIT answered(m_reached, m_announced); });
    m_thread->start();
    return true;
}
