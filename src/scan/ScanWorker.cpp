/*
 * Runs each scanner request as a task queued on one worker thread, so requests are served in the
 * order they were made. The public calls wrap their work in post(), and results travel back
 * through reply(), which queues a signal to the owner's thread. Both look at the shared guard,
 * because the owner can be destroyed while a task still runs; the guard's alive flag changes only
 * under its lock.
 */
#include "scan/ScanWorker.h"
#include "scan/SaneSession.h"
#include "scan/ScanToFiles.h"

#include <QMutexLocker>

ScanWorker::ScanWorker(QObject* parent) : QObject(parent)
{
    m_thread = new QThread;
    // Has no parent, since Qt cannot move an object with a parent to another thread.
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("scan"));
    m_thread->start();
}

ScanWorker::~ScanWorker()
{
    cancel();
    {
        // Taking the lock waits for a reply being posted at this moment; once alive is false,
        // queued tasks return without running and later replies are dropped.
        QMutexLocker guard(&m_guard->lock);
        m_guard->alive = false;
    }
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(8000))) {
        delete m_thread;
        return;
    }
    // The backend hangs inside SANE (a device gone mid-read): replies to this object
    // are dropped with it, and the thread ends with the process.
    qWarning("scan: the scanner did not let go within 8 s; leaving it behind");
}

void ScanWorker::post(std::function<void(const std::shared_ptr<Guard>&)> task)
{
    // Counted on the caller's side, so busy() is true at once; the matching decrement comes back
    // as the task's last reply, behind its result signals.
    ++m_pending;
    QMetaObject::invokeMethod(m_context, [this, guard = m_guard, task = std::move(task)] {
        {
            QMutexLocker lock(&guard->lock);
            if (!guard->alive)
                return;
        }
        // Runs with the lock released: a long scan holding it would block the destructor.
        task(guard);
        reply(guard, this, [this] {
            if (--m_pending == 0)
                Q_EMIT idle();
        });
    }, Qt::QueuedConnection);
}

void ScanWorker::reply(const std::shared_ptr<Guard>& guard, ScanWorker* self, std::function<void()> signal)
{
    QMutexLocker lock(&guard->lock);
    if (guard->alive)
        QMetaObject::invokeMethod(self, std::move(signal), Qt::QueuedConnection);
}

void ScanWorker::listDevices()
{
    post([this](const std::shared_ptr<Guard>& guard) {
        SaneSession& session = SaneSession::instance();
        const bool available = session.start();
        const QList<ScanDevice> devices = available ? session.devices() : QList<ScanDevice>();
        reply(guard, this, [this, devices, available] { Q_EMIT devicesListed(devices, available); });
    });
}

void ScanWorker::readCapabilities(const QString& device)
{
    post([this, device](const std::shared_ptr<Guard>& guard) {
        int status = 0;
        const DeviceCapabilities caps = SaneScanner::capabilities(device, &status);
        reply(guard, this, [this, device, caps, status] { Q_EMIT capabilitiesRead(device, caps, status); });
    });
}

void ScanWorker::scan(const ScanSettings& settings, const QString& folder)
{
    // Stored before the task is queued, so cancel() can find the scanner while the scan still
    // waits its turn.
    auto scanner = std::make_shared<SaneScanner>();
    {
        QMutexLocker lock(&m_scannerLock);
        m_scanner = scanner;
    }
    post([this, settings, folder, scanner](const std::shared_ptr<Guard>& guard) {
        ScanToFiles files(folder);
        files.onPage = [this, guard](int page, const QString& jpeg) {
            reply(guard, this, [this, page, jpeg] { Q_EMIT pageScanned(page, jpeg); });
        };
        const auto progressReport = [this, guard](int page, qint64 done, qint64 total) {
            reply(guard, this, [this, page, done, total] { Q_EMIT progress(page, done, total); });
        };
        const SaneScanner::Outcome outcome = scanner->scan(
            settings, [&files](int page, const QImage& image) { return files.keep(page, image); }, progressReport);
        {
            QMutexLocker lock(&guard->lock);
            if (guard->alive) {
                QMutexLocker scannerLock(&m_scannerLock);
                // A later scan() may already have stored its own scanner, which must stay within
                // reach of cancel().
                if (m_scanner == scanner)
                    m_scanner.reset();
            }
        }
        const QStringList kept = files.files();
        reply(guard, this, [this, outcome, kept] { Q_EMIT scanFinished(outcome.status, outcome.detail, kept); });
    });
}

void ScanWorker::cancel()
{
    QMutexLocker lock(&m_scannerLock);
    if (m_scanner)
        m_scanner->cancel();
}
