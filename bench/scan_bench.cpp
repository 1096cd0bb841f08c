// Time from pressing "Rozpocznij skanowanie" to the page in the preview, for a
// 300 dpi A4 colour page of SANE's test backend (cut to its 200 x 200 mm), against
// `scanimage --format=png` writing the same page. Plain timing program, not a test.
//   bench_scan_bench [RUNS] [DPI]
#include "attachments/ImageTools.h"
#include "scan/SaneScanner.h"
#include "scan/SaneSession.h"
#include "scan/ScanFiles.h"
#include "scan/ScanToFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>
#include <functional>

namespace {

// Processor time of this process and its reaped children (scanimage, a backend's
// reader process), in ms: on a busy shared machine it varies far less than the clock.
double cpuMs()
{
    double ms = 0;
    // The two counters do not overlap: RUSAGE_CHILDREN holds the time of children that have ended
    // and been waited for. The sum lets the same function measure the scanimage process and the
    // scan made in this one.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        ms += (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}

// The high starting values lose to the first measured run in std::min.
struct Timing
{
    double wall = 1e18;   // best of the runs
    double cpu = 1e18;
};

// Wall and processor time are minimised separately, so the pair may come from two different runs.
// At least one run is needed, which main ensures.
Timing bestOf(const std::function<void()>& run, int runs)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        run();
        best.wall = std::min(best.wall, t.nsecsElapsed() / 1e6);
        best.cpu = std::min(best.cpu, cpuMs() - cpu);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // A platform set by the caller is kept. The variable has to be set before QGuiApplication is
    // constructed, as the plugin is chosen there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private SANE configuration whose dll.conf names the test backend alone, so no real scanner
    // is looked for. The inner block closes the file, and with that flushes it, before SANE can
    // read it.
    QTemporaryDir config;
    {
        QFile dll(QDir(config.path()).filePath(QStringLiteral("dll.conf")));
        dll.open(QIODevice::WriteOnly);
        dll.write("test\n");
    }
    // Set before the first use of SANE in this process. The scanimage child inherits the
    // environment, so both sides work with the same configuration.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max() then raises it to 1 run, or to 25 dpi
    // on the next line.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int dpi = argc > 2 ? std::max(25, atoi(argv[2])) : 300;
    QTextStream out(stdout);
    QTemporaryDir work;

    const QString png = QDir(work.path()).filePath(QStringLiteral("scanimage.png"));
    // The timed part is the whole command, from starting the process to its end with the PNG
    // written.
    const Timing theirs = bestOf([&] {
        QProcess p;
        p.start(QStringLiteral("scanimage"),
                {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--mode"), QStringLiteral("Color"),
                 QStringLiteral("--resolution"), QString::number(dpi), QStringLiteral("--test-picture"),
                 QStringLiteral("Color pattern"), QStringLiteral("-l"), QStringLiteral("0"), QStringLiteral("-t"),
                 QStringLiteral("0"), QStringLiteral("-x"), QStringLiteral("210"), QStringLiteral("-y"),
                 QStringLiteral("297"), QStringLiteral("--format=png"), QStringLiteral("-o"), png});
        // Waits with no time limit. The wait also reaps the child, without which its processor
        // time would be missing from RUSAGE_CHILDREN when bestOf reads it.
        p.waitForFinished(-1);
    }, runs);

    // Device, resolution and test picture repeat the scanimage arguments above; change them
    // together or the two sides no longer scan the same page.
    ScanSettings settings;
    settings.device = QStringLiteral("test:0");
    settings.resolution = dpi;
    settings.backendOptions = {{QStringLiteral("test-picture"), QStringLiteral("Color pattern")}};
    QImage box(520, 460, QImage::Format_ARGB32_Premultiplied);
    // Each run overwrites these, so after bestOf they hold the last run's values, not those of the
    // best one.
    double scanOnly = 0, rawAndJpeg = 0;
    const Timing ours = bestOf([&] {
        QElapsedTimer t;
        t.start();
        ScanToFiles files(work.path());
        QImage page;
        // The callback splits the time at the moment the page arrives. If the image comes at 900
        // ms and keep() returns at 1300, scanOnly is 900 and rawAndJpeg 400. The text from keep()
        // is handed back to the scanner.
        SaneScanner().scan(settings, [&](int p, const QImage& image) {
            scanOnly = t.nsecsElapsed() / 1e6;
            const QString problem = files.keep(p, image);
            rawAndJpeg = t.nsecsElapsed() / 1e6 - scanOnly;
            return problem;
        });
        // The preview: the JPEG read and fitted into the paint box.
        QPainter painter(&box);
        // value(0) yields an empty name when no file was kept, where at(0) would assert.
        ImageTools().DrawImageFitted(painter, box.rect(), 10, files.files().value(0), QColor(242, 240, 227), true);
        // Inside the timed part, so the clean-up counts towards our time as well.
        ScanFiles::removeAll();
    }, runs);

    {
        // Where the time goes, one page.
        QImage page;
        // The assignment shares the pixels, so the page outlives the callback and the steps below
        // can be timed without the scanner.
        SaneScanner().scan(settings, [&](int, const QImage& image) { page = image; return QString(); });
        QElapsedTimer t;
        t.start();
        const QString raw = QDir(work.path()).filePath(QStringLiteral("raw.bmp"));
        page.save(raw, "bmp");
        const double write = t.nsecsElapsed() / 1e6;
        t.restart();
        // It is given the path and not the image in memory, so loading raw.bmp is part of this
        // time. The raw read measured next shows how large that part is.
        ImageTools().TransformImageFile(raw, 0, QDir(work.path()).filePath(QStringLiteral("x.jpeg")));
        const double jpeg = t.nsecsElapsed() / 1e6;
        t.restart();
        QImage back(raw);
        const double read = t.nsecsElapsed() / 1e6;
        t.restart();
        QPainter painter(&box);
        ImageTools().DrawImageFitted(painter, box.rect(), 10, QDir(work.path()).filePath(QStringLiteral("x.jpeg")),
                                     QColor(242, 240, 227), true);
        const double preview = t.nsecsElapsed() / 1e6;
        out << "  raw write " << write << " ms, raw read " << read << " ms, TransformImageFile " << jpeg
            << " ms, preview " << preview << " ms\n";
    }
    out << "300 dpi A4 colour page of the test backend (" << dpi << " dpi), best of " << runs << " runs\n"
        << "  scanimage --format=png       " << qRound(theirs.wall) << " ms, processor " << qRound(theirs.cpu) << " ms\n"
        << "  ours, to the preview         " << qRound(ours.wall) << " ms, processor " << qRound(ours.cpu) << " ms  ("
        << QString::number(ours.wall / theirs.wall, 'f', 2) << "x, processor "
        << QString::number(ours.cpu / theirs.cpu, 'f', 2) << "x)\n"
        << "    of which reading the page  " << qRound(scanOnly) << " ms (last run)\n"
        << "    raw file + JPEG            " << qRound(rawAndJpeg) << " ms (last run)\n";
    return 0;
}
