/*
 * Runs a whole scan as one blocking call: open the device, apply the settings, then for each page
 * start and read its frames, assemble them and pass the picture to the sink. The session lock is
 * held from start to end, sink and progress calls included, so other SANE work waits. cancel()
 * goes around that lock, using only m_cancel and the handle under m_handleLock. Once the device is
 * open, every outcome leaves through the same cleanup at the end of scan().
 */
#include "scan/SaneScanner.h"
#include "scan/DeviceOptions.h"
#include "scan/FrameAssembler.h"
#include "scan/SaneSession.h"
#include "scan/ScanStatus.h"

#include <QMutexLocker>

namespace {

const SANE_Int kReadChunk = 256 * 1024;

// Gives an empty string while no library is loaded, since strstatus is then null.
QString backendWords(SANE_Status status)
{
    const SaneApi& api = SaneSession::instance().api();
    return api.strstatus ? QString::fromUtf8(api.strstatus(status)) : QString();
}

// The named device, or the first one found; empty when there is none.
QString resolveDevice(const QString& wanted)
{
    // A given name is taken as it is, without the device listing; a wrong one shows up only when
    // it is opened.
    if (!wanted.isEmpty())
        return wanted;
    const QList<ScanDevice> all = SaneSession::instance().devices();
    return all.isEmpty() ? QString() : all.first().name;
}

} // namespace

bool SaneScanner::Outcome::cancelled() const
{
    return status == SANE_STATUS_CANCELLED;
}

// status must not be null: it is written on every path. On failure the returned capabilities are
// empty.
DeviceCapabilities SaneScanner::capabilities(const QString& device, int* status)
{
    SaneSession& session = SaneSession::instance();
    QMutexLocker guard(&session.lock());
    DeviceCapabilities caps;
    if (!session.start()) {
        *status = ScanStatus::NoService;
        return caps;
    }
    const QString name = resolveDevice(device);
    if (name.isEmpty()) {
        *status = ScanStatus::NoDevice;
        return caps;
    }
    SANE_Handle h = nullptr;
    *status = session.open(name, &h);
    if (*status != SANE_STATUS_GOOD)
        return caps;
    caps = DeviceOptions(session.api(), h).capabilities();
    session.closeDevice(h);
    return caps;
}

void SaneScanner::cancel()
{
    // Set before the handle is looked at: a cancel that comes before the device is open finds no
    // handle, but the page loop still sees the flag.
    m_cancel = true;
    QMutexLocker guard(&m_handleLock);
    if (m_handle)
        SaneSession::instance().api().cancel(m_handle);
}

SaneScanner::Outcome SaneScanner::scan(const ScanSettings& settings, const PageSink& sink, const Progress& progress)
{
    SaneSession& session = SaneSession::instance();
    QMutexLocker guard(&session.lock());
    Outcome outcome;
    if (!session.start()) {
        outcome.status = ScanStatus::NoService;
        return outcome;
    }
    const SaneApi& api = session.api();
    const QString device = resolveDevice(settings.device);
    if (device.isEmpty()) {
        outcome.status = ScanStatus::NoDevice;
        return outcome;
    }
    SANE_Handle h = nullptr;
    if (SANE_Status rc = session.open(device, &h); rc != SANE_STATUS_GOOD) {
        outcome.status = rc;
        outcome.detail = QStringLiteral("%1: %2").arg(device, backendWords(rc));
        return outcome;
    }
    {
        // From here cancel() can reach the device.
        QMutexLocker handleGuard(&m_handleLock);
        m_handle = h;
    }
    auto fail = [&](int status, const QString& detail) {
        outcome.status = status;
        outcome.detail = detail;
    };

    QString optionProblem;
    // A refused setting skips the page loop through outcome.ok(), yet the device is still
    // cancelled and closed below.
    if (SANE_Status rc = DeviceOptions(api, h).apply(settings, &optionProblem); rc != SANE_STATUS_GOOD)
        fail(rc, QStringLiteral("%1: %2").arg(optionProblem, backendWords(rc)));

    const bool feeder = settings.source == ScanSource::Feeder;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    for (int page = 0; outcome.ok() && !m_cancel; ++page) {
        FrameAssembler assembler;
        bool feederEmpty = false;
        bool lastFrame = false;
        QString cutShort;
        int framesExpected = 1;
        for (int frame = 0; !lastFrame && outcome.ok(); ++frame) {
            SANE_Status rc = api.start(h);
            // An empty feeder is the normal end only between pages. On page 0, or in the middle of
            // a three-pass page, it is a failure.
            if (rc == SANE_STATUS_NO_DOCS && feeder && page > 0 && frame == 0) {
                feederEmpty = true;   // every page is in
                break;
            }
            if (rc != SANE_STATUS_GOOD) {
                fail(rc, backendWords(rc));
                break;
            }
            SANE_Parameters p{};
            if ((rc = api.getParameters(h, &p)) != SANE_STATUS_GOOD) {
                fail(rc, backendWords(rc));
                break;
            }
            if (p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE)
                framesExpected = 3;
            // Stays 0 when the device does not announce its line count, which turns off both the
            // progress total and the short-page check.
            const qint64 frameBytes = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : 0;
            const qint64 total = frameBytes * framesExpected;
            // In a three-pass scan, frame 1 starts its progress at a third of the total.
            const qint64 before = frameBytes * frame;
            QByteArray data;
            if (frameBytes > 0)
                data.reserve(frameBytes);
            // Reads until the status is no longer GOOD; EOF is the regular end of a frame.
            for (;;) {
                SANE_Int length = 0;
                rc = api.read(h, reinterpret_cast<SANE_Byte*>(chunk.data()), kReadChunk, &length);
                if (length > 0)
                    data.append(chunk.constData(), length);
                if (rc != SANE_STATUS_GOOD || m_cancel)
                    break;
                if (progress)
                    progress(page, before + data.size(), total);
            }
            // Some backends end a cancelled frame with EOF; its page is not complete.
            if (m_cancel)
                rc = SANE_STATUS_CANCELLED;
            if (rc != SANE_STATUS_EOF) {
                fail(rc, backendWords(rc));
                break;
            }
            if (progress)
                progress(page, before + data.size(), total);
            // The device ended the frame before the lines it announced: the lines that
            // came whole are kept, and the page is reported as cut short.
            if (frameBytes > 0 && data.size() < frameBytes) {
                // With 1000 bytes a line and 10 lines announced, 4500 bytes give "4 / 10 lines".
                // Less than one line cannot make a picture, so addFrame is skipped.
                cutShort = QStringLiteral("%1 / %2 lines").arg(data.size() / p.bytes_per_line).arg(p.lines);
                if (data.size() < p.bytes_per_line)
                    break;
            }
            const FrameFormat format{p.format, p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
            if (!assembler.addFrame(format, data)) {
                fail(ScanStatus::BadPicture,
                     QStringLiteral("format %1, %2 bit").arg(p.format).arg(p.depth));
                break;
            }
            // No further frames are fetched for a page that was cut short.
            if (!cutShort.isEmpty())
                break;
            lastFrame = p.last_frame;
        }
        // A page that failed or was cancelled midway never reaches the sink.
        if (!outcome.ok() || feederEmpty)
            break;
        if (!assembler.image().isNull()) {
            // The sink is called without a check, so it must be set; progress may be empty. A
            // short page is handed over and counted too, before its ShortPage status ends the
            // scan.
            if (const QString problem = sink(page, assembler.image()); !problem.isEmpty()) {
                fail(ScanStatus::WriteFailed, problem);
                break;
            }
            ++outcome.pages;
        }
        if (!cutShort.isEmpty()) {
            fail(ScanStatus::ShortPage, cutShort);
            break;
        }
        if (!feeder)
            break;
    }
    // Covers a cancel seen between pages or before the first one, when no read was there to report
    // it.
    if (m_cancel && outcome.ok())
        fail(SANE_STATUS_CANCELLED, backendWords(SANE_STATUS_CANCELLED));
    {
        // Cleared before the device is closed, so cancel() cannot use a dead handle; taking the
        // lock also waits for a cancel call already under way.
        QMutexLocker handleGuard(&m_handleLock);
        m_handle = nullptr;
    }
    api.cancel(h);   // ends the batch; required after the last page
    session.closeDevice(h);
    return outcome;
}
