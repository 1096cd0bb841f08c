// Previews and thumbnails of stored files (attachments/FilePreview, ThumbnailCache):
//  1. a thumbnail (160 px) of a scanned A4 page at 300 dpi, as a JPEG and as a one-page
//     PDF holding it (what images-to-pdf writes), goal under 50 ms each;
//  2. the strip of a 20-file attachment from the cache (cached() of 20 files, from disk in
//     a new cache object and then from memory), goal under 16 ms;
//  3. the first page of a 100-page PDF at the editor's width (800 px), goal under 200 ms;
//  4. the memory cache's bound over 200 thumbnails.
// Side by side in the same run: `pdftoppm -png -scale-to-x W -scale-to-y -1 -singlefile`
// (W wide, as ours; plain -scale-to W would fit the page's height to W) on the same PDF files, and `skrytnik-cli preview` on them, both as child processes.
// Plain timing program, not a test.
//   bench_preview_bench [RUNS] [KEEP_FOLDER]
#include "ChildRun.h"
#include "attachments/FilePreview.h"
#include "attachments/ImagesToPdf.h"
#include "attachments/ThumbnailCache.h"
#include "pdf/PDFManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A scanned A4 page at 300 dpi: paper with a faint gradient, lines of text, a stamp and
// the scanner's noise, so the JPEG is as large as a real scan's.
QImage makeScan(int seed)
{
    // The generator is seeded from the argument alone, so the same seed gives the same noise on
    // every run and results stay comparable.
    QRandomGenerator rng(static_cast<quint32>(seed) * 7919u + 3u);
    QImage image(2480, 3508, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2480, 3508);
    g.setColorAt(0, QColor(250, 248, 240));
    g.setColorAt(1, QColor(232, 230, 222));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(25, 25, 35));
    QFont font = p.font();
    // A size in pixels does not depend on the image's resolution setting, so the 58-pixel line
    // step below always suits the text.
    font.setPixelSize(44);
    p.setFont(font);
    for (int line = 0; line < 52; ++line)
        p.drawText(220, 320 + line * 58,
                   QStringLiteral("%1. Faktura VAT nr FV/%2/2024 – Łódź, ul. Żółkiewskiego 12, kwota %3 zł")
                       .arg(line + 1).arg(seed * 100 + line).arg((line + 1) * 37.5, 0, 'f', 2));
    // The stamp spans y from 3040 to 3360 and so crosses the last text lines, whose baselines end
    // at 320 + 51 * 58 = 3278.
    p.setPen(QPen(QColor(40, 60, 170, 200), 8));
    p.drawEllipse(QPoint(1800, 3200), 220, 160);
    // The painter is finished before the pixels are changed directly through scanLine.
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(9) gives 0 to 8, so the noise runs from -4 to 4. The same n is added to all
            // three channels, which changes the brightness and not the tint; a paper value of 250
            // becomes 246 to 254.
            const int n = static_cast<int>(rng.bounded(9)) - 4;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

// Writes 50 lines on each page and returns the path, or an empty string if saving fails. With
// pages = 0 the loop does not run and the document keeps just the blank page it began with, which
// main uses for tiny.pdf.
QString makeTextPdf(const QString& path, int pages)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), {});
    for (int page = 0; page < pages; ++page) {
        // The first page already exists after BeginDocument. For the others, asking for room at
        // the very bottom of the page forces a new one.
        if (page > 0)
            pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
        double y = pdf.TopMargin();
        for (int line = 0; line < 50; ++line)
            y += pdf.DrawTextBox(font, QStringLiteral("Strona %1, wiersz %2: umowa najmu lokalu użytkowego w Zgierzu")
                                           .arg(page + 1).arg(line + 1),
                                 0, pdf.LeftMargin(), y, pdf.PrintableWidth(), 100, 10, true, false);
    }
    return pdf.SaveToFile(path) ? path : QString();
}

// Wall time, and this thread's processor time: on the shared machine the wall time
// also holds the waits for a core.
struct Times
{
    // All in milliseconds. The median and the processor time are medians of separately sorted
    // lists, so they may come from different runs.
    double median = 0, best = 0, cpu = 0;
};

// Counts only the calling thread: work that a measured function hands to other threads shows in
// the wall time but not here. 2 s and 500,000,000 ns give 2500 ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Needs runs of at least 1, since it reads the middle and the front of the lists; main ensures
// that. The middle is index size / 2: the fifth of 9 values, or the upper of the two middle ones
// when the count is even.
Times timeIt(const std::function<void()>& run, int runs)
{
    std::vector<double> ms, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        // The processor clock is read outside the wall timer at both ends, so the cost of reading
        // it does not enter the wall time.
        const double c = threadCpuMs();
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.front(), cpu[cpu.size() / 2]};
}

// Two decimals below 10 ms and one from there up: 4.567 gives 4.57 and 12.34 gives 12.3.
QString fmt(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

QString fmt(const Times& t)
{
    return fmt(t.median) + QStringLiteral(" ms (best ") + fmt(t.best) + QStringLiteral(", processor ") + fmt(t.cpu) +
           QStringLiteral(")");
}

// Resident memory of this process from Linux's /proc, or 0 if the file cannot be opened or has no
// such line. sscanf returns 1 only on the line that starts with VmRSS:, and it leaves kib
// untouched on the others.
long rssKiB()
{
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char text[256];
        while (std::fgets(text, sizeof text, status))
            if (std::sscanf(text, "VmRSS: %ld", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The default is odd, so the median is a true middle value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTextStream out(stdout);
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir().mkpath(folder);
    auto file = [&](const QString& name) { return QDir(folder).filePath(name); };

    // The samples.
    const QString scanJpg = file(QStringLiteral("scan.jpg"));
    const QString scanPdf = file(QStringLiteral("scan.pdf"));
    const QString bookPdf = file(QStringLiteral("book.pdf"));
    // Samples already in a kept folder are reused, which saves drawing them again. The comma
    // operator in the return writes the message first and then yields exit code 1.
    if (!QFileInfo::exists(scanJpg) && !makeScan(1).save(scanJpg, "JPEG", 85))
        return out << "could not write " << scanJpg << '\n', 1;
    if (!QFileInfo::exists(scanPdf)) {
        ImagesToPdf writer;
        writer.SourceList = {scanJpg};
        if (!writer.WriteImagesPdf(0, true, scanPdf))
            return out << "could not write " << scanPdf << '\n', 1;
    }
    if (!QFileInfo::exists(bookPdf) && makeTextPdf(bookPdf, 100).isEmpty())
        return out << "could not write " << bookPdf << '\n', 1;
    // A blank page drawn 16 pixels wide: what each tool costs to start, open and write.
    const QString tinyPdf = file(QStringLiteral("tiny.pdf"));
    // Zero pages of text leave one blank page.
    if (!QFileInfo::exists(tinyPdf) && makeTextPdf(tinyPdf, 0).isEmpty())
        return out << "could not write " << tinyPdf << '\n', 1;
    out << "samples: " << scanJpg << " (" << QFileInfo(scanJpg).size() / 1024 << " KiB, 2480x3508), " << scanPdf
        << " (" << QFileInfo(scanPdf).size() / 1024 << " KiB), " << bookPdf << " (100 pages, "
        << QFileInfo(bookPdf).size() / 1024 << " KiB); median (best) of " << runs << " runs\n\n";
    out.flush();

    // 1 and 3 in this process: what the window's worker pays.
    const int w = filepreview::kThumbnailWidth;
    // Set by every render below, so each printed size is that of the last run; a null image would
    // show as 0x0.
    QSize got;
    const Times jpgThumb = timeIt([&] { got = filepreview::render(scanJpg, 1, w).image.size(); }, runs);
    out << "thumbnail of the scanned JPEG, " << got.width() << "x" << got.height() << ": " << fmt(jpgThumb) << '\n';
    const Times pdfThumb = timeIt([&] { got = filepreview::render(scanPdf, 1, w).image.size(); }, runs);
    out << "thumbnail of the one-page scanned PDF, " << got.width() << "x" << got.height() << ": "
        << fmt(pdfThumb) << '\n';
    // The same call as for the thumbnails, only at the editor's width. The 160-pixel run on this
    // file after it shows how much of the time depends on the output size.
    const Times bookFirst = timeIt([&] { got = filepreview::render(bookPdf, 1, 800).image.size(); }, runs);
    out << "first page of the 100-page PDF at 800 px, " << got.width() << "x" << got.height() << ": "
        << fmt(bookFirst) << '\n';
    const Times bookThumb = timeIt([&] { got = filepreview::render(bookPdf, 1, w).image.size(); }, runs);
    out << "thumbnail of the 100-page PDF: " << fmt(bookThumb) << '\n';
    out.flush();

    // 2: a 20-file strip (10 scans, 10 PDF files; copies, so each has its own key).
    const QString cacheFolder = file(QStringLiteral("cache"));
    // Thumbnails left in a kept folder by an earlier run would make the first drawing look faster
    // than it is.
    QDir(cacheFolder).removeRecursively();
    QStringList strip;
    for (int i = 0; i < 20; ++i) {
        // Even numbers are JPEG scans and odd ones PDF files: strip0.jpg, strip1.pdf and so on.
        const QString source = i % 2 ? scanPdf : scanJpg;
        const QString copy = file(QStringLiteral("strip%1%2").arg(i).arg(i % 2 ? ".pdf" : ".jpg"));
        // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(source, copy);
        strip << copy;
    }
    // The inner block ends the cache's life before the time is read, so its construction and
    // destruction count along with the 20 drawings.
    QElapsedTimer firstTimer;
    firstTimer.start();
    {
        ThumbnailCache cache(cacheFolder);
        for (const QString& path : strip)
            cache.make(path, w);
    }
    const double firstMs = firstTimer.nsecsElapsed() / 1e6;
    std::vector<double> fromDisk;
    for (int r = 0; r < runs; ++r) {
        // A new object in each run starts with nothing in memory, which leaves only the files on
        // disk to answer. It is built before the timer starts, so just the 20 lookups are
        // measured.
        ThumbnailCache cache(cacheFolder);
        QElapsedTimer t;
        t.start();
        int found = 0;
        for (const QString& path : strip)
            found += !cache.cached(path, w).isNull();
        fromDisk.push_back(t.nsecsElapsed() / 1e6);
        // A missing thumbnail would make the lookup time meaningless, so it is reported; the time
        // is read before this check to keep the output out of it.
        if (found != 20)
            out << "only " << found << " of 20 found on disk\n";
    }
    std::sort(fromDisk.begin(), fromDisk.end());
    // One untimed pass brings the 20 thumbnails into this object's memory. The timed passes below
    // must use the same object, or they would measure the disk again.
    ThumbnailCache warm(cacheFolder);
    for (const QString& path : strip)
        warm.cached(path, w);
    const Times fromMemory = timeIt([&] {
        for (const QString& path : strip)
            warm.cached(path, w);
    }, runs);
    out << "\n20-file strip: first drawing (make, one thread) " << fmt(firstMs) << " ms; cached() of 20 from disk "
        << "in a new cache " << fmt(fromDisk[fromDisk.size() / 2]) << " ms (" << fmt(fromDisk.front())
        << "), from memory " << fmt(fromMemory) << '\n';

    // 4: the memory bound over 200 thumbnails.
    {
        // Read before the cache exists, so the growth printed below covers the cache and whatever
        // the drawing itself leaves behind.
        const long before = rssKiB();
        ThumbnailCache cache(file(QStringLiteral("cache200")));
        qint64 most = 0;
        for (int i = 0; i < 200; ++i) {
            // i = 25 takes strip file 5 at width 65.
            cache.make(strip.at(i % 20), 40 + i);   // 200 different widths: 200 thumbnails
            // Sampled after each make, so this is the highest amount held between calls; a short
            // peak inside make is not seen.
            most = std::max(most, cache.memoryUsed());
        }
        out << "memory bound: 200 thumbnails through a cache of " << cache.memoryLimit() / 1024 << " KiB: at most "
            << most / 1024 << " KiB held (now " << cache.memoryUsed() / 1024 << " KiB); process RSS grew "
            << (rssKiB() - before) / 1024 << " MiB\n";
        QDir(file(QStringLiteral("cache200"))).removeRecursively();
    }
    out.flush();

    // Side by side as processes: pdftoppm and skrytnik-cli preview on the same files.
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../skrytnik-cli"));
    const QString archive = file(QStringLiteral("archive/skrytn.skdb"));
    // An archive kept from an earlier run is removed so that init starts from an empty folder and
    // the file numbers used below hold.
    QDir(file(QStringLiteral("archive"))).removeRecursively();
    QDir().mkpath(file(QStringLiteral("archive")));
    QProcess p;
    p.start(cli, {QStringLiteral("--archive"), archive, QStringLiteral("init")});
    // The same QProcess object runs all three commands, so each must finish before the next start;
    // each step also needs what the one before it wrote.
    p.waitForFinished();
    p.start(cli, {QStringLiteral("--archive"), archive, QStringLiteral("add"), QStringLiteral("--group"),
                  QStringLiteral("1"), QStringLiteral("--set"), QStringLiteral("Nazwa=Skan")});
    p.waitForFinished();
    // The add command prints the new document's id, which attach and every preview call need.
    const QString id = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The order of the files here sets their numbers for --file: JPEG scan 1, PDF scan 2, the
    // 100-page book 3, the blank page 4. The table of pairs below relies on it.
    p.start(cli, {QStringLiteral("--archive"), archive, QStringLiteral("attach"), id, QStringLiteral("--group"),
                  QStringLiteral("1"), scanJpg, scanPdf, bookPdf, tinyPdf});
    p.waitForFinished();
    // The exit code is that of attach, the last command; the test for an empty id catches an add
    // that printed nothing.
    if (p.exitCode() != 0 || id.isEmpty())
        return out << "could not make the archive for skrytnik-cli preview\n", 1;

    struct Pair
    {
        QString what;
        QString pdf;        // for pdftoppm; empty: no counterpart
        int file;           // of the attachment, for skrytnik-cli preview
        int width;
    };
    // The blank page has to stay first: its processor times are subtracted from those of the rows
    // after it.
    const Pair pairs[] = {
        {QStringLiteral("blank page, 16 px (start-up, opening, writing)"), tinyPdf, 4, 16},
        {QStringLiteral("scanned JPEG, 160 px"), QString(), 1, w},
        {QStringLiteral("scanned one-page PDF, 160 px"), scanPdf, 2, w},
        {QStringLiteral("100-page PDF, page 1, 800 px"), bookPdf, 3, 800},
    };
    const long floorKiB = benchrun::ownAnonymousKiB();
    out << "\nas child processes (median of " << runs << ", alternating; a peak reads no lower than this program's "
        << floorKiB / 1024 << " MiB at fork):\n";
    // Processor time of each tool on the blank page, in milliseconds; both stay 0 until that row
    // has been measured.
    double startMine = 0, startTheirs = 0;
    for (const Pair& pair : pairs) {
        std::vector<benchrun::Run> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            const QString png = file(QStringLiteral("out.png"));
            // Removed before each run so that the command writes a new file every time, not over
            // an old one.
            QFile::remove(png);
            ours.push_back(benchrun::runProcess(
                cli, {QStringLiteral("--archive"), archive, QStringLiteral("preview"), id, QStringLiteral("--group"),
                      QStringLiteral("1"), QStringLiteral("--attachment"), QStringLiteral("1"), QStringLiteral("--file"),
                      QString::number(pair.file), QStringLiteral("--width"), QString::number(pair.width),
                      QStringLiteral("--out"), png}));
            // Draws only page 1, as the preview command does. The height of -1 keeps the page's
            // proportions, and -singlefile leaves the page number out of the output name, so each
            // run writes the same file.
            if (!pair.pdf.isEmpty())
                theirs.push_back(benchrun::runProcess(
                    QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-scale-to-x"),
                     QString::number(pair.width), QStringLiteral("-scale-to-y"), QStringLiteral("-1"), QStringLiteral("-singlefile"), pair.pdf, file(QStringLiteral("ppm"))}));
        }
        out << pair.what << '\n';
        const benchrun::Run mine = benchrun::median(ours);
        // The JPEG has no pdftoppm run, so there is no median to take from theirs; our own result
        // then serves as its own reference.
        if (theirs.empty()) {
            out << "  " << benchrun::line(QStringLiteral("skrytnik-cli preview"), mine, mine);
            out << QStringLiteral("  drawing alone (processor time less the blank page's): ours %1 ms\n")
                       .arg(mine.cpuMs - startMine, 0, 'f', 0);
            continue;
        }
        const benchrun::Run base = benchrun::median(theirs);
        out << "  " << benchrun::line(QStringLiteral("pdftoppm -scale-to-x"), base, base);
        out << "  " << benchrun::line(QStringLiteral("skrytnik-cli preview"), mine, base);
        // The blank page's row only records the start-up costs; subtracting it from itself would
        // say nothing.
        if (pair.file == 4) {
            startMine = mine.cpuMs;
            startTheirs = base.cpuMs;
        } else {
            // If ours takes 90 ms with 30 ms of start-up and pdftoppm 150 ms with 50 ms, this
            // prints 100 ms, 60 ms and 0.60×. The divisor is at least 1 ms, so a difference near
            // zero or below it cannot give a division by zero or turn the sign.
            out << QStringLiteral("  drawing alone (processor time less the blank page's): pdftoppm %1 ms, ours %2 ms: %3×\n")
                       .arg(base.cpuMs - startTheirs, 0, 'f', 0)
                       .arg(mine.cpuMs - startMine, 0, 'f', 0)
                       .arg((mine.cpuMs - startMine) / std::max(1.0, base.cpuMs - startTheirs), 0, 'f', 2);
        }
    }
    return 0;
}
