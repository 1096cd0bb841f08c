// Pages per minute of the text reader on scanned pages (pictures of Polish text, A4 at
// 300 dpi), read as the program reads them: one scanned PDF through the child process
// under its limits. Beside it the `tesseract` command on the same pages as PNG files,
// one command per page, in the same rounds. Wall time and the children's processor time
// (getrusage of the waited-for children) are both reported. Plain timing program.
//   bench_text_reader_pages [PAGES] [ROUNDS]
#include "attachments/ImagesToPdf.h"
#include "pdf/ReportFonts.h"
#include "textread/TextReaderProcess.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

// The pages are drawn from these words, and scannedPage() takes the count from the list itself, so
// words can be added freely. Doing so changes the text of the pages.
const QStringList kWords = {
    QStringLiteral("faktura"), QStringLiteral("umowa"), QStringLiteral("najmu"), QStringLiteral("lokalu"),
    QStringLiteral("zażółć"), QStringLiteral("gęślą"), QStringLiteral("jaźń"), QStringLiteral("Łódź"),
    QStringLiteral("Kraków"), QStringLiteral("Gdańsk"), QStringLiteral("wartość"), QStringLiteral("brutto"),
    QStringLiteral("podatek"), QStringLiteral("należność"), QStringLiteral("zapłata"), QStringLiteral("przelewem"),
    QStringLiteral("termin"), QStringLiteral("płatności"), QStringLiteral("sprzedawca"), QStringLiteral("nabywca"),
    QStringLiteral("świadczenie"), QStringLiteral("usług"), QStringLiteral("miesięcznie"), QStringLiteral("złotych")};

// A page of 36 lines of 11 pt Tahoma, each line different.
QImage scannedPage(int number)
{
    // A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480 pixels, and 297 mm about 3508.
    QImage page(2480, 3508, QImage::Format_RGB32);
    // 300 dots per inch / 0.0254 is about 11811 per metre. QPainter turns point sizes into pixels
    // by this value, so 11 pt comes out about 46 pixels high; at the default screen resolution the
    // letters would be far smaller.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(Qt::black);
    p.setFont(reportfonts::font(QStringLiteral("Tahoma"), 11));
    // Each page starts from its own seed, 7919 for page 0 and 15838 for page 1, so pages differ
    // from each other but stay the same from one run of the program to the next.
    unsigned seed = 7919u * unsigned(number + 1);
    for (int row = 0; row < 36; ++row) {
        QStringList line;
        line << QStringLiteral("%1.%2").arg(number + 1).arg(row + 1);
        for (int w = 0; w < 9; ++w) {
            // Unsigned arithmetic wraps by definition, which this generator relies on. The word is
            // chosen from the upper bits, because the low bits of such a sequence repeat after few
            // steps.
            seed = seed * 1103515245u + 12345u;
            line << kWords.at(int((seed >> 16) % unsigned(kWords.size())));
        }
        // The amount reuses the seed left by the ninth word. The part after the comma is padded to
        // two digits, as in 123,05 zł.
        line << QStringLiteral("%1,%2 zł").arg((seed >> 8) % 10000).arg((seed >> 3) % 100, 2, 10, QChar('0'));
        // Baselines run from 250 for the first row to 250 + 35 * 85 = 3225 for the last, inside
        // the 3508 pixels of the page.
        p.drawText(200, 250 + row * 85, line.join(QChar(' ')));
    }
    return page;
}

// The total grows over the life of this process, so callers take the difference of two readings. A
// child counts once it has been waited for.
double childrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Takes a copy, as sorting would otherwise reorder the rounds. With an even number of values it
// returns the upper of the middle two: 3 and 5 give 5. The vector must not be empty, which the
// minimum of one round ensures.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 4;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    QTemporaryDir dir;
    QStringList pngs;
    for (int i = 0; i < pages; ++i) {
        pngs << dir.filePath(QStringLiteral("strona%1.png").arg(i + 1));
        // Drawing and saving happen before any clock starts. The same PNG files feed both the PDF
        // and the tesseract command.
        scannedPage(i).save(pngs.last());
    }
    const QString pdf = dir.filePath(QStringLiteral("skan.pdf"));
    ImagesToPdf writer;
    writer.SourceList = pngs;
    writer.FailOnUnreadablePictures = true;
    if (!writer.WriteImagesPdf(-1, true, pdf)) {
        out << "could not write the scanned PDF\n";
        return 1;
    }
    TextReaderProcess reader;
    out << "reader: " << reader.program() << "\n" << pages << " scanned A4 pages at 300 dpi, " << rounds << " rounds\n";
    out.flush();

    std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu;
    qsizetype ourLetters = 0, theirLetters = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        double cpu = childrenCpuSeconds();
        t.start();
        int read = 0;
        // Reset in each round, as is the other count below, so the totals printed at the end are
        // for the last round and not a sum.
        ourLetters = 0;
        // simplified() reduces every run of white space to one space, so a different line layout
        // does not sway the comparison. The tesseract output is counted the same way.
        const auto result = reader.read(pdf, 0, [&](const PageText& page) {
            ++read;
            ourLetters += page.text.simplified().size();
            return true;
        });
        oursWall.push_back(t.nsecsElapsed() / 1e9);
        oursCpu.push_back(childrenCpuSeconds() - cpu);
        // Both the end state and the page count must be right. A reader that stopped early would
        // otherwise appear fast.
        if (result.end != TextReaderProcess::Result::End::Read || read != pages) {
            out << "the reader read " << read << " pages: " << result.reason << '\n';
            return 1;
        }

        cpu = childrenCpuSeconds();
        t.restart();
        theirLetters = 0;
        // A new process for every page, so its start and the loading of the language data are paid
        // once per page.
        for (const QString& png : pngs) {
            QProcess tess;
            tess.start(QStringLiteral("tesseract"), {png, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("pol+eng")});
            // Waits without a limit and reaps the child, which brings its processor time into the
            // next childrenCpuSeconds() reading.
            tess.waitForFinished(-1);
            theirLetters += QString::fromUtf8(tess.readAllStandardOutput()).simplified().size();
        }
        theirsWall.push_back(t.nsecsElapsed() / 1e9);
        theirsCpu.push_back(childrenCpuSeconds() - cpu);
        out << "round " << r + 1 << ": ours " << oursWall.back() << " s (cpu " << oursCpu.back() << " s), tesseract "
            << theirsWall.back() << " s (cpu " << theirsCpu.back() << " s)\n";
        out.flush();
    }
    const double ow = median(oursWall), oc = median(oursCpu), tw = median(theirsWall), tc = median(theirsCpu);
    // Four pages in 12 s make 4 * 60 / 12 = 20 pages per minute. The ratio is their time over
    // ours, so above 1 means we are faster: 18 s against 12 prints 1.5.
    out << "median pages per minute, wall: ours " << pages * 60.0 / ow << ", tesseract " << pages * 60.0 / tw
        << ", ratio " << tw / ow << '\n'
        << "median pages per minute of processor time: ours " << pages * 60.0 / oc << ", tesseract "
        << pages * 60.0 / tc << ", ratio " << tc / oc << '\n'
        << "characters read: ours " << ourLetters << ", tesseract " << theirLetters << '\n';
    return 0;
}
