#pragma once
#include "scan/SaneScanner.h"
#include "scan/ScanSettings.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

// Runs SANE work on a thread of its own so that a window keeps painting and can be
// moved while devices are listed and pages are read; results come back as signals
// on the thread that owns this object.
class ScanWorker : public QObject
{
    Q_OBJECT
public:
    explicit ScanWorker(QObject* parent = nullptr);
    // Cancels a running scan and waits a few seconds for the thread to finish; a
    // backend that never returns is left behind rather than hanging the program.
    ~ScanWorker() override;

    // Asks SANE again each time, so that newly plugged scanners are found.
    void listDevices();
    void readCapabilities(const QString& device);
    // Scans into JPEG files in folder (every page with the document feeder).
    void scan(const ScanSettings& settings, const QString& folder);
    // Asks the running scan to stop (sane_cancel); it then ends as cancelled.
    void cancel();
    bool busy() const { return m_pending > 0; }

Q_SIGNALS:
    // serviceAvailable false: the scanning library is missing or did not start.
    void devicesListed(const QList<ScanDevice>& devices, bool serviceAvailable);
    void capabilitiesRead(const QString& device, const DeviceCapabilities& capabilities, int status);
    void progress(int page, qint64 done, qint64 total);
    void pageScanned(int page, const QString& jpeg);
    // status 0 when every page was kept; files holds the pages kept, also on failure.
    void scanFinished(int status, const QString& detail, const QStringList& files);
    void idle();

private:
    // Tasks reach this object only through the guard: it may be gone while a
    // backend still hangs on the thread.
    struct Guard
    {
        QMutex lock;
        bool alive = true;
    };

    // Runs task on the worker thread; it gets the guard to reply through.
    void post(std::function<void(const std::shared_ptr<Guard>&)> task);
    // Posts signal to self's thread; dropped once self is gone (self is only used
    // while the guard says it lives).
    static void reply(const std::shared_ptr<Guard>& guard, ScanWorker* self, std::function<void()> signal);
    std::shared_ptr<Guard> m_guard = std::make_shared<Guard>();

    QThread* m_thread = nullptr;   // not owned by this: it may have to outlive it
    QObject* m_context = nullptr;   // lives on m_thread; tasks run in its event loop
    std::atomic<int> m_pending{0};
    QMutex m_scannerLock;
    std::shared_ptr<SaneScanner> m_scanner;
};
