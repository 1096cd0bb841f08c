/*
 * Drives the scanning code inside the test process against SANE's test backend. Scan settings go
 * to the scanner, which hands each finished page to a callback; that callback either keeps the
 * picture in memory for pixel checks or passes it on to be written as a JPEG. All tests share one
 * SANE session, so the fixture restarts it before each of its tests, and a test that changes the
 * library name has to put it back. Scans that end early run in a child process, because the
 * backend may hang when its reader is stopped. The remaining tests cover status texts, the
 * settings file and the removal of scan files.
 */
#include "SaneRig.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "scan/SaneScanner.h"
#include "scan/SaneSession.h"
#include "scan/ScanFiles.h"
#include "scan/ScanStatus.h"
#include "scan/ScanToFiles.h"

#include <sane/sane.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using testsupport::TempFolder;

namespace {

using Options = QList<QPair<QString, QString>>;

QPair<QString, QString> opt(const char* name, const char* value)
{
    return {QString::fromLatin1(name), QString::fromLatin1(value)};
}

// Cuts the fraction off as the device does: 200 mm at 75 dpi is 590.55 and gives 590, at 300 dpi
// it is 2362.2 and gives 2362.
int expectedPixels(double mm, int dpi)
{
    return static_cast<int>(mm / 25.4 * dpi);
}

// The test backend's grid: 10 mm squares, the top-left one white.
void expectGrid(const QImage& image, int dpi, const std::string& what)
{
    // Kept as a fraction, 19.685 pixels at 50 dpi; a rounded side would drift further from the
    // real edges with each square.
    const double side = 10.0 / 25.4 * dpi;
    for (auto [sx, sy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 5}, {4, 7}}) {
        // Samples the middle of a square, away from its edges. The lowest one, square 4,7, lies at
        // x 88 and y 147 at 50 dpi, so the picture must be larger than that. Squares whose indexes
        // add up to an even number are white.
        const int grey = qGray(image.pixel(int(sx * side + side / 2), int(sy * side + side / 2)));
        if ((sx + sy) % 2 == 0)
            EXPECT_GT(grey, 192) << what << " square " << sx << "," << sy;
        else
            EXPECT_LT(grey, 64) << what << " square " << sx << "," << sy;
    }
}

// What scanimage, SANE's own front end, reads from the same device: a PNM picture
// (16-bit samples big-endian) turned into a QImage of our formats.
QImage scanimagePicture(const QStringList& args)
{
    // The child inherits SANE_CONFIG_DIR, so configure() must have run for it to see the same test
    // device. A scanimage that is not installed, fails or takes over a minute gives a null
    // picture, which the caller has to check.
    QProcess p;
    p.start(QStringLiteral("scanimage"), QStringList{QStringLiteral("-d"), QStringLiteral("test:0"),
                                                     QStringLiteral("--format=pnm")} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QByteArray pnm = p.readAllStandardOutput();
    QList<QByteArray> header;
    qsizetype at = 0;
    // Collects the three header lines that count, the format mark, the size and the highest sample
    // value, and skips comment lines. Afterwards "at" is the offset of the first pixel byte.
    while (header.size() < 3 && at < pnm.size()) {
        const qsizetype end = pnm.indexOf('\n', at);
        const QByteArray line = pnm.mid(at, end - at);
        at = end + 1;
        if (!line.startsWith('#'))
            header << line;
    }
    const QList<QByteArray> size = header.value(1).split(' ');
    const int w = size.value(0).toInt(), h = size.value(1).toInt();
    // A highest value above 255 means two bytes a sample, which decides both the picture format
    // and how the loop below reads.
    const bool deep = header.value(2).toInt() > 255;
    QImage image(w, h, deep ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    const auto* in = reinterpret_cast<const uchar*>(pnm.constData() + at);
    for (int y = 0; y < h; ++y) {
        // Fetched for each row because QImage pads rows to four bytes: 393 pixels of three bytes
        // are 1179, stored as 1180. The PNM data has no such padding, so "in" simply runs on.
        uchar* out = image.scanLine(y);
        // Counts samples, not pixels: three for each pixel.
        for (int x = 0; x < w * 3; ++x) {
            if (!deep) {
                out[x] = *in++;
                continue;
            }
            // The high byte comes first in the file; putting the value together by hand works on a
            // machine of either byte order.
            const quint16 v = quint16(in[0] << 8 | in[1]);
            in += 2;
            // Three samples a pixel go into four slots. Sample 5 is the blue of pixel 1 and lands
            // in slot 1 * 4 + 2 = 6; slot 7, the unused fourth channel, must be 0xFFFF in this
            // format.
            reinterpret_cast<quint16*>(out)[x / 3 * 4 + x % 3] = v;
            reinterpret_cast<quint16*>(out)[x / 3 * 4 + 3] = 0xFFFF;
        }
    }
    return image;
}

::testing::AssertionResult samePixels(const QImage& a, const QImage& b)
{
    // Compared first, so the loop below can use one set of coordinates for both pictures. Two null
    // pictures count as equal here, so callers must rule out a null reference.
    if (a.size() != b.size() || a.format() != b.format())
        return ::testing::AssertionFailure() << a.width() << "x" << a.height() << " format " << a.format() << " against "
                                             << b.width() << "x" << b.height() << " format " << b.format();
    // Compares all 16 bits of a channel, while the names in the message show just 8. A difference
    // in the low byte alone is therefore reported with two colours that look the same.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y).rgba64() != b.pixelColor(x, y).rgba64())
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y << ": "
                                                     << a.pixelColor(x, y).name().toStdString() << " against "
                                                     << b.pixelColor(x, y).name().toStdString();
    return ::testing::AssertionSuccess();
}

class ScanCore : public ::testing::Test
{
protected:
    // Tests that call the scanner directly rely on this restart; without it, option values set by
    // an earlier test would still be in force.
    void SetUp() override { scanrig::configure(); }
};

} // namespace

TEST_F(ScanCore, ListsTheTestDevicesAndWhatTheyOffer)
{
    // Starts at a value that is not a SANE status, so that SANE_STATUS_GOOD, which is 0, shows
    // that the call really stored something.
    int status = -1;
    const QList<ScanDevice> devices = SaneSession::instance().devices(&status);
    EXPECT_EQ(status, SANE_STATUS_GOOD);
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(devices[0].vendor, "Noname");
    EXPECT_EQ(devices[0].type, "virtual device");

    const DeviceCapabilities caps = SaneScanner::capabilities(QStringLiteral("test:0"), &status);
    EXPECT_EQ(status, SANE_STATUS_GOOD);
    for (int dpi : {75, 150, 300, 600, 1200})
        EXPECT_TRUE(caps.resolutions.contains(dpi)) << dpi;
    // The backend has no line-art mode; grey at one bit stands in for it.
    EXPECT_EQ(caps.modes, (QList<ScanMode>{ScanMode::Color, ScanMode::Gray, ScanMode::Lineart}));
    EXPECT_EQ(caps.sources, (QList<ScanSource>{ScanSource::Flatbed, ScanSource::Feeder}));
    EXPECT_TRUE(caps.hasGeometry);
    EXPECT_DOUBLE_EQ(caps.maxWidthMm, 200.0);
    EXPECT_DOUBLE_EQ(caps.maxHeightMm, 200.0);
}

// Every frame layout the backend can send becomes the same correct picture.
TEST_F(ScanCore, FramesOfEveryDepthAndPassBecomeTheRightPicture)
{
    // The expected format follows from colour or grey and from the depth, not from the number of
    // passes: three single-colour frames must end up in the same format as one RGB frame. One-bit
    // pages are widened to 8-bit grey.
    const struct {
        const char* what;
        ScanMode mode;
        Options options;
        QImage::Format format;
    } cases[] = {
        {"colour 8 bit", ScanMode::Color, {}, QImage::Format_RGB888},
        {"colour 16 bit", ScanMode::Color, {opt("depth", "16")}, QImage::Format_RGBX64},
        {"three-pass 8 bit", ScanMode::Color, {opt("three-pass", "yes")}, QImage::Format_RGB888},
        {"three-pass 16 bit", ScanMode::Color, {opt("depth", "16"), opt("three-pass", "yes")}, QImage::Format_RGBX64},
        {"three-pass blue first", ScanMode::Color, {opt("three-pass", "yes"), opt("three-pass-order", "BGR")},
         QImage::Format_RGB888},
        {"grey 8 bit", ScanMode::Gray, {}, QImage::Format_Grayscale8},
        {"grey 16 bit", ScanMode::Gray, {opt("depth", "16")}, QImage::Format_Grayscale16},
        {"black and white", ScanMode::Lineart, {}, QImage::Format_Grayscale8},
        {"hand scanner, height unknown", ScanMode::Gray, {opt("hand-scanner", "yes")}, QImage::Format_Grayscale8},
    };
    for (const auto& c : cases) {
        Options options = c.options;
        options << opt("test-picture", "Grid");
        // The session is restarted for each case, so a depth of 16 or a three-pass setting does
        // not leak into the next one. At 50 dpi the pages stay small, 393 pixels a side for the
        // full 200 mm.
        const auto scan = scanrig::scanToMemory(scanrig::settings(50, c.mode, options));
        ASSERT_TRUE(scan.outcome.ok()) << c.what << ": " << scan.outcome.detail.toStdString();
        ASSERT_EQ(scan.pages.size(), 1) << c.what;
        const QImage& page = scan.pages.first();
        EXPECT_EQ(page.format(), c.format) << c.what;
        // A bare lower bound, because the hand scanner does not announce its height.
        EXPECT_GT(page.height(), 100) << c.what;
        expectGrid(page, 50, c.what);
    }

    // Colours and 16-bit samples land where SANE's own front end puts them, whatever
    // the passes.
    auto pattern = [](Options extra) {
        // The list came in by value, so adding to it leaves the caller's options alone. The check
        // below is an EXPECT because ASSERT cannot be used in a lambda that returns a value; after
        // a failed scan, value(0) gives a null picture and the comparison fails too.
        extra << opt("test-picture", "Color pattern");
        const auto scan = scanrig::scanToMemory(scanrig::settings(50, ScanMode::Color, extra));
        EXPECT_TRUE(scan.outcome.ok()) << scan.outcome.detail.toStdString();
        return scan.pages.value(0);
    };
    // The area is spelled out so that scanimage covers the same 200 x 200 mm as our scan; pictures
    // of different size would fail before a pixel is compared.
    const QStringList common{QStringLiteral("--mode"), QStringLiteral("Color"), QStringLiteral("--resolution"),
                             QStringLiteral("50"), QStringLiteral("--test-picture"), QStringLiteral("Color pattern"),
                             QStringLiteral("-x"), QStringLiteral("200"), QStringLiteral("-y"), QStringLiteral("200")};
    // One reference for each depth serves all the comparisons below, since the order and number of
    // passes must not change the result.
    const QImage reference8 = scanimagePicture(common);
    const QImage reference16 = scanimagePicture(common + QStringList{QStringLiteral("--depth"), QStringLiteral("16")});
    // Without these two checks, a missing scanimage and a failed scan of ours would compare as two
    // equal null pictures.
    ASSERT_FALSE(reference8.isNull());
    ASSERT_FALSE(reference16.isNull());
    EXPECT_TRUE(samePixels(pattern({}), reference8));
    EXPECT_TRUE(samePixels(pattern({opt("three-pass", "yes")}), reference8));
    EXPECT_TRUE(samePixels(pattern({opt("three-pass", "yes"), opt("three-pass-order", "GBR")}), reference8));
    EXPECT_TRUE(samePixels(pattern({opt("depth", "16")}), reference16));
    EXPECT_TRUE(samePixels(pattern({opt("depth", "16"), opt("three-pass", "yes")}), reference16));
}

TEST_F(ScanCore, ColourAndGreyPagesBecomeJpegsOfTheScannedSize)
{
    // The sizes are what the device can deliver: A5 is 148 x 210 mm, so its width fits and its
    // height is cut to 200.
    const struct {
        ScanMode mode;
        int dpi;
        PageSize page;
        double widthMm, heightMm;   // A4 is cut to the test device's 200 x 200 mm
    } cases[] = {
        {ScanMode::Color, 75, PageSize::A4, 200, 200},
        {ScanMode::Gray, 75, PageSize::A4, 200, 200},
        {ScanMode::Color, 300, PageSize::A4, 200, 200},
        {ScanMode::Gray, 300, PageSize::A4, 200, 200},
        {ScanMode::Color, 75, PageSize::A5, 148, 200},
    };
    for (const auto& c : cases) {
        const std::string what = QStringLiteral("mode %1 at %2 dpi, page %3")
                                     .arg(int(c.mode)).arg(c.dpi).arg(int(c.page)).toStdString();
        // A new folder for each case, so the exact file list checked below holds nothing from the
        // case before.
        TempFolder dir;
        ScanToFiles files(dir.path());
        ScanSettings s = scanrig::settings(c.dpi, c.mode, {opt("test-picture", "Color pattern")});
        s.page = c.page;
        const SaneScanner::Outcome outcome =
            SaneScanner().scan(s, [&files](int p, const QImage& image) { return files.keep(p, image); });
        ASSERT_TRUE(outcome.ok()) << what << outcome.detail.toStdString();
        ASSERT_EQ(files.files().size(), 1) << what;
        const QString jpeg = files.files().first();
        // Only the JPEG is left: the lossless raw file went once it was re-encoded.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(jpeg).fileName()}) << what;
        QImageReader reader(jpeg);
        EXPECT_EQ(reader.format(), "jpeg") << what;
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << what;
        // One pixel of tolerance covers rounding in the device's own units. A5 at 75 dpi, for
        // example, is expected to be 437 pixels wide.
        EXPECT_NEAR(image.width(), expectedPixels(c.widthMm, c.dpi), 1) << what;
        EXPECT_NEAR(image.height(), expectedPixels(c.heightMm, c.dpi), 1) << what;
        bool coloured = false;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) {
                const QColor p = image.pixelColor(x, y);
                // Differences up to 40 pass as grey, which leaves room for JPEG losses. Red
                // against blue needs no check of its own: if they differ by more than 80, one of
                // the two pairs tested differs by more than 40.
                coloured = coloured || std::abs(p.red() - p.green()) > 40 || std::abs(p.green() - p.blue()) > 40;
            }
        EXPECT_EQ(coloured, c.mode == ScanMode::Color) << what;
    }
}

TEST_F(ScanCore, FeederScansEveryPageInOrderThenStops)
{
    TempFolder dir;
    ScanToFiles files(dir.path());
    QList<int> order;
    // Set before the scan starts, so that the first page is recorded as well. Pages count from 0
    // here.
    files.onPage = [&order](int page, const QString&) { order << page; };
    ScanSettings s = scanrig::settings(25, ScanMode::Gray);
    s.source = ScanSource::Feeder;
    const SaneScanner::Outcome outcome =
        SaneScanner().scan(s, [&files](int p, const QImage& image) { return files.keep(p, image); });
    ASSERT_TRUE(outcome.ok()) << outcome.detail.toStdString();
    // The test backend's feeder holds ten sheets.
    EXPECT_EQ(outcome.pages, 10);
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(files.files().size(), 10);
    for (const QString& f : files.files())
        EXPECT_FALSE(QImageReader(f).size().isEmpty()) << f.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 10);

    // A flatbed scan takes one page even with paper in the feeder.
    s.source = ScanSource::Flatbed;
    // The same settings with just the source changed, so the drop from ten pages to one comes from
    // that alone.
    EXPECT_EQ(scanrig::scanToMemory(s).pages.size(), 1);
}

void cancelFromAnotherThreadStopsTheScanQuicklyChecks()
{
    // A slow transfer: the page would take about a minute.
    const ScanSettings s = scanrig::settings(300, ScanMode::Color,
                                             {opt("read-delay", "yes"), opt("read-delay-duration", "200000")});
    SaneScanner scanner;
    // Atomic, because the progress callback sets it on the scanning thread while the stopper
    // thread polls it.
    std::atomic<bool> started{false};
    std::atomic<qint64> expected{0};
    std::thread stopper([&] {
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Data is already flowing at this point; the short wait puts the cancel well inside the
        // transfer, not at its very start.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        scanner.cancel();
    });
    int pagesHandedOver = 0;
    QElapsedTimer clock;
    clock.start();
    const SaneScanner::Outcome outcome = scanner.scan(
        s, [&](int, const QImage&) { ++pagesHandedOver; return QString(); },
        [&](int, qint64 done, qint64 total) {
            expected = total;
            if (done > 0)
                started = true;
        });
    // Joined before the checks, so the stopper no longer uses the scanner or the flags by the time
    // they go out of scope.
    stopper.join();
    EXPECT_TRUE(outcome.cancelled()) << outcome.status;
    // A page that was cancelled halfway must not be handed over, not even in part.
    EXPECT_EQ(pagesHandedOver, 0);
    // The announced total is bytes a line times lines: 2362 * 3 * 2362 = 16,737,132 for 8-bit
    // colour.
    EXPECT_EQ(expected, qint64(expectedPixels(200, 300)) * 3 * expectedPixels(200, 300));
    EXPECT_LT(clock.elapsed(), 30000) << "stopped, not read to the end";

    // The device is free again afterwards.
    EXPECT_TRUE(scanrig::scanToMemory(scanrig::settings(25, ScanMode::Gray)).outcome.ok());
}

TEST_F(ScanCore, CancelFromAnotherThreadStopsTheScanQuickly)
{
    // The checks sit in a function of their own because the macro takes one argument, and the
    // commas in braced lists would split a body written here.
    SCAN_IN_CHILD(cancelFromAnotherThreadStopsTheScanQuicklyChecks());
}

TEST(ScanStatusWords, EveryStatusHasPolishWordsAndTheBackendsFollow)
{
    // SANE's codes and the program's own share one number range, so a single lookup serves both.
    // The last row is a code without words, whose number must appear in the text.
    const struct {
        int status;
        const char* words;
    } cases[] = {
        {SANE_STATUS_JAMMED, "Papier zaciął się w podajniku"},
        {SANE_STATUS_IO_ERROR, "Błąd połączenia ze skanerem"},   // unplugged midway
        {SANE_STATUS_COVER_OPEN, "Pokrywa skanera jest otwarta"},
        {SANE_STATUS_NO_DOCS, "Brak dokumentów w podajniku"},
        {SANE_STATUS_DEVICE_BUSY, "Skaner jest zajęty"},
        {SANE_STATUS_ACCESS_DENIED, "Brak dostępu do skanera"},
        {SANE_STATUS_INVAL, "Nieprawidłowe ustawienia skanera lub dane"},
        {ScanStatus::WriteFailed, "Nie można zapisać pliku skanu"},
        {ScanStatus::ShortPage, "Skaner zakończył stronę przed jej końcem"},
        {77, "Nieznany błąd skanera (77)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanStatus::words(c.status), QString::fromUtf8(c.words));
        // The full message is a fixed heading, an empty line, the words for the status and the
        // backend's own detail in brackets.
        EXPECT_EQ(ScanStatus::failureText(c.status, QStringLiteral("Document feeder jammed")),
                  QStringLiteral("Wystąpił błąd podczas skanowania dokumentu!\n\n") + QString::fromUtf8(c.words) +
                      QStringLiteral(" (Document feeder jammed)"));
    }
}

// Failures before the page is read (a device that refuses a setting, one that is
// not there) end the scan with their status and what went wrong.
TEST_F(ScanCore, ARefusedSettingOrAMissingDeviceFailsWithTheirStatus)
{
    // The extra option overrides the valid colour mode with one the backend does not know, so the
    // refusal comes while options are being set, before a page is read.
    const auto refused = scanrig::scanToMemory(scanrig::settings(75, ScanMode::Color, {opt("mode", "Sepia")}));
    EXPECT_EQ(refused.outcome.status, SANE_STATUS_INVAL);
    EXPECT_TRUE(refused.pages.isEmpty());
    EXPECT_EQ(refused.outcome.detail, QStringLiteral("mode=Sepia: Invalid argument"));

    // The test configuration provides devices 0 and 1, so opening number 9 fails. The detail must
    // name the device, as the status alone would not tell which one was meant.
    ScanSettings absent = scanrig::settings(75, ScanMode::Color);
    absent.device = QStringLiteral("test:9");
    const auto missing = scanrig::scanToMemory(absent);
    EXPECT_FALSE(missing.outcome.ok());
    EXPECT_TRUE(missing.outcome.detail.contains(QStringLiteral("test:9")));

    // The device works again afterwards.
    EXPECT_TRUE(scanrig::scanToMemory(scanrig::settings(25, ScanMode::Gray), false).outcome.ok());
}

// A device that ends the page before the lines it announced: told as a page cut
// short, not as a picture in a format we cannot read.
void aPageEndedEarlyByTheScannerIsReportedAsCutShortChecks()
{
    // This option makes the backend's read call return end of file at once. The page has then 0 of
    // its 200 / 25.4 * 75 = 590 lines, giving "0 / 590 lines".
    const auto cut = scanrig::scanToMemory(scanrig::settings(75, ScanMode::Gray, {opt("read-return-value", "SANE_STATUS_EOF")}));
    EXPECT_EQ(cut.outcome.status, int(ScanStatus::ShortPage)) << cut.outcome.detail.toStdString();
    EXPECT_EQ(cut.outcome.detail, QStringLiteral("0 / %1 lines").arg(expectedPixels(200, 75)));   // the device's height
    EXPECT_TRUE(cut.pages.isEmpty());
}

// The scan ends while the backend's reader thread still runs: in a child, like every
// scan stopped early (a clean-clone run once hung in the backend's cancel).
TEST_F(ScanCore, APageEndedEarlyByTheScannerIsReportedAsCutShort)
{
    SCAN_IN_CHILD(aPageEndedEarlyByTheScannerIsReportedAsCutShortChecks());
}

TEST_F(ScanCore, AMissingScanningLibraryIsToldApartFromAMissingDevice)
{
    ScanSettings absent = scanrig::settings(75, ScanMode::Color);
    absent.device = QStringLiteral("nosuchbackend:0");
    // Here the library loads and just the device is unknown, so the status is SANE's own; the
    // checks after the name change must give NoService instead.
    EXPECT_EQ(scanrig::scanToMemory(absent).outcome.status, SANE_STATUS_INVAL);

    SaneSession::instance().setLibraryName(QStringLiteral("libsane-not-installed.so.1"));
    EXPECT_FALSE(SaneSession::instance().start());
    EXPECT_TRUE(SaneSession::instance().devices().isEmpty());
    SaneScanner scanner;
    // Calls the scanner directly: scanToMemory would run configure() first and put the working
    // library name back.
    EXPECT_EQ(scanner.scan(scanrig::settings(75, ScanMode::Color), [](int, const QImage&) { return QString(); }).status,
              int(ScanStatus::NoService));
    int status = 0;
    SaneScanner::capabilities(QStringLiteral("test:0"), &status);
    EXPECT_EQ(status, int(ScanStatus::NoService));
    EXPECT_EQ(ScanStatus::noServiceMessage(), QStringLiteral("Nie można utworzyć obiektu [WiaDeviceManager]"));
    // The session belongs to the whole process, so the real library has to be restored; the two
    // devices listed next prove that it loads again.
    scanrig::configure();
    EXPECT_EQ(SaneSession::instance().devices().size(), 2);
}

TEST(ScanSettingsFile, RemembersTheLastChoiceBesideTheOtherSettings)
{
    TempFolder dir;
    const QString ini = dir.file(QStringLiteral("sk.ini"));
    // The file starts with a section of another part of the program and none for the scanner, so
    // the first reads below must give the defaults.
    ASSERT_TRUE(testsupport::writeAll(ini, "[Ogolne]\nMaxStart=0\n"));
    EXPECT_EQ(ScanSettings::read(ini).resolution, 300);
    EXPECT_EQ(ScanSettings::read(ini).mode, ScanMode::Color);
    EXPECT_EQ(ScanSettings::read(ini).page, PageSize::A4);

    // Resolution, mode, source and page all differ from their defaults, so a value that was not
    // written or not read back cannot pass unnoticed.
    ScanSettings s;
    s.device = QStringLiteral("test:1");
    s.resolution = 150;
    s.mode = ScanMode::Lineart;
    s.source = ScanSource::Feeder;
    s.page = PageSize::Letter;
    ASSERT_TRUE(s.write(ini));
    const ScanSettings back = ScanSettings::read(ini);
    EXPECT_EQ(back.device, s.device);
    EXPECT_EQ(back.resolution, 150);
    EXPECT_EQ(back.mode, ScanMode::Lineart);
    EXPECT_EQ(back.source, ScanSource::Feeder);
    EXPECT_EQ(back.page, PageSize::Letter);
    IniFile file(ini);
    file.load();
    // The fallback is 1, so reading 0 proves that the other section survived the write.
    EXPECT_EQ(file.readInt(QStringLiteral("Ogolne"), QStringLiteral("MaxStart"), 1), 0);

    // Values a hand-edited file may hold fall back to the defaults.
    ASSERT_TRUE(testsupport::writeAll(ini, "[Skaner]\nRozdzielczosc=-5\nTryb=7\nZrodlo=x\nFormat=9\n"));
    // A negative number, two numbers outside the known choices and a letter: each falls back on
    // its own and none makes the read fail.
    const ScanSettings bad = ScanSettings::read(ini);
    EXPECT_EQ(bad.resolution, 300);
    EXPECT_EQ(bad.mode, ScanMode::Color);
    EXPECT_EQ(bad.source, ScanSource::Flatbed);
    EXPECT_EQ(bad.page, PageSize::A4);
}

TEST_F(ScanCore, ScanFilesOfTheRunAreRemovedTogether)
{
    // The list of remembered files is shared by the whole process, and earlier tests may have
    // added to it; emptying it first makes the last check meaningful.
    ScanFiles::removeAll();
    TempFolder dir;
    ScanToFiles files(dir.path());
    const SaneScanner::Outcome outcome = SaneScanner().scan(
        scanrig::settings(25, ScanMode::Gray), [&files](int p, const QImage& image) { return files.keep(p, image); });
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(QFileInfo::exists(files.files().first()));
    // Keeping a page also records its path, and that record is what removeAll() works from.
    EXPECT_TRUE(ScanFiles::remembered().contains(files.files().first()));
    // Lies in the same folder as the scan but was never recorded, so it shows that removal goes by
    // the list and not by the folder.
    const QString other = dir.file(QStringLiteral("kept.txt"));
    ASSERT_TRUE(testsupport::writeAll(other, "x"));
    ScanFiles::removeAll();
    EXPECT_FALSE(QFileInfo::exists(files.files().first()));
    EXPECT_TRUE(QFileInfo::exists(other)) << "only scan files go";
    EXPECT_TRUE(ScanFiles::remembered().isEmpty());
}
