#pragma once
#include "scan/ScanSettings.h"

#include <QImage>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

// Scans with SANE, synchronously on the calling thread: opens the device, sets the
// user's choice, reads every frame of a page (of every page with the document
// feeder) and hands each page over as a picture. cancel() may be called from any
// thread while a scan runs; use one object per scan (a cancel is never forgotten).
class SaneScanner
{
public:
    struct Outcome
    {
        int status = 0;          // SANE_STATUS_GOOD, a SANE failure or a ScanStatus value
        QString detail;          // the backend's or our own words on a failure
        int pages = 0;           // pages handed over
        bool ok() const { return status == 0; }
        bool cancelled() const;
    };
    // Receives each finished page (0-based index); a non-empty result is an error
    // that ends the scan (the page could not be kept).
    using PageSink = std::function<QString(int page, const QImage& image)>;
    // Bytes read of the page so far and the bytes expected (0 when unknown).
    using Progress = std::function<void(int page, qint64 done, qint64 total)>;

    Outcome scan(const ScanSettings& settings, const PageSink& sink, const Progress& progress = {});
    void cancel();

    // Opens device (the first one when empty) to see what it offers.
    static DeviceCapabilities capabilities(const QString& device, int* status);

private:
    QMutex m_handleLock;        // guards m_handle against cancel() from another thread
    void* m_handle = nullptr;
    std::atomic<bool> m_cancel{false};
};
