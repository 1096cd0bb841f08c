#include "scan/ScanWorker.h"
#include "scan/SaneSession.h"
#include "scan/ScanToFiles.h"

#include <QMutexLocker>

ScanWorker::ScanWorker(QObject* parent) : QObject(parent)
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("scan"));
    m_thread.start();
}

ScanWorker::~ScanWorker()
{
    cancel();
    m_thread.quit();
    m_thread.wait();
}

void ScanWorker::post(std::function<void()> task)
{
    ++m_pending;
    QMetaObject::invokeMethod(m_context, [this, task = std::move(task)] {
        task();
        reply([this] {
            if (--m_pending == 0)
                Q_EMIT idle();
        });
    }, Qt::QueuedConnection);
}

void ScanWorker::reply(std::function<void()> signal)
{
    QMetaObject::invokeMethod(this, std::move(signal), Qt::QueuedConnection);
}

void ScanWorker::listDevices()
{
    post([this] {
        SaneSession& session = SaneSession::instance();
        const bool available = session.start();
        const QList<ScanDevice> devices = available ? session.devices() : QList<ScanDevice>();
        reply([this, devices, available] { Q_EMIT devicesListed(devices, available); });
    });
}

void ScanWorker::readCapabilities(const QString& device)
{
    post([this, device] {
        int status = 0;
        const DeviceCapabilities caps = SaneScanner::capabilities(device, &status);
        reply([this, device, caps, status] { Q_EMIT capabilitiesRead(device, caps, status); });
    });
}

void ScanWorker::scan(const ScanSettings& settings, const QString& folder)
{
    auto scanner = std::make_shared<SaneScanner>();
    {
        QMutexLocker guard(&m_scannerLock);
        m_scanner = scanner;
    }
    post([this, settings, folder, scanner] {
        ScanToFiles files(folder);
        files.onPage = [this](int page, const QString& jpeg) {
            reply([this, page, jpeg] { Q_EMIT pageScanned(page, jpeg); });
        };
        const auto progressReport = [this](int page, qint64 done, qint64 total) {
            reply([this, page, done, total] { Q_EMIT progress(page, done, total); });
        };
        const SaneScanner::Outcome outcome = scanner->scan(
            settings, [&files](int page, const QImage& image) { return files.keep(page, image); }, progressReport);
        {
            QMutexLocker guard(&m_scannerLock);
            if (m_scanner == scanner)
                m_scanner.reset();
        }
        const QStringList kept = files.files();
        reply([this, outcome, kept] { Q_EMIT scanFinished(outcome.status, outcome.detail, kept); });
    });
}

void ScanWorker::cancel()
{
    QMutexLocker guard(&m_scannerLock);
    if (m_scanner)
        m_scanner->cancel();
}
