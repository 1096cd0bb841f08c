// Time of rendering every page of a PDF to JPEG at 300 dpi, ours against
// `pdftoppm -jpeg -r 300` on the same file: in this process (best of RUNS), then
// `skrytnik-cli pdf-to-jpeg` and pdftoppm alternately as child processes with their
// own wall time, CPU time and peak memory (median of RUNS). OTHER_CLI: other
// builds of skrytnik-cli to run in the same alternation. Plain timing program, not a test.
//   bench_pdf_to_jpeg [PAGES] [RUNS] [KEEP_FOLDER] [OTHER_CLI...]
#include "ChildRun.h"
#include "pdf/PDFManager.h"
#include "pdf/PdfPageRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <thread>

namespace {

// Pages of a typical report: text lines, rules and a heading.
QString makeReport(const QString& folder, int pages)
{
    // Returns the path of the written PDF, or an empty string when saving fails; main stops on the
    // empty string. An older report.pdf in a kept folder is not reused, so the page count always
    // comes from this run's arguments.
    const QString path = QDir(folder).filePath(QStringLiteral("report.pdf"));
    PDFManager pdf;
    pdf.headerText = QStringLiteral("Raport dokumentów");
    pdf.footerText = QStringLiteral("Skrytnik");
    pdf.pageText = QStringLiteral("Strona #NR_STRONY#");
    pdf.BeginDocument(true);
    const int regular = pdf.SetFont(QStringLiteral("Tahoma"), {});
    const int bold = pdf.SetFont(QStringLiteral("Tahoma, bold"), {});
    const double top = pdf.TopMargin() + 14;
    double y = top;
    int row = 0;
    // Goes on until the wanted page count is reached and the last page is filled to within 120
    // points of its bottom edge, so that no sample page is nearly empty and cheap to render.
    while (pdf.PageCount() < pages || y < pdf.PageHeight() - 120) {
        ++row;
        // One arg() call fills both places marked %1, so row 3 reads "3. Faktura VAT nr FV/3/2024"
        // with the value 112.50.
        const QString text = QStringLiteral("%1. Faktura VAT nr FV/%1/2024 – Łódź, ul. Żółkiewskiego; wartość %2 zł")
                                 .arg(row).arg(row * 37.5, 0, 'f', 2);
        // Taken before PlaceBlock, which may move the row to a new page; comparing the count
        // afterwards is how the loop notices the page change.
        const double before = pdf.PageCount();
        y = pdf.PlaceBlock(y, top, text, pdf.PrintableWidth(), regular, 10, 2, true);
        if (pdf.PageCount() > pages)
            break;
        // The heading goes on top of every page that gets rows. The first row needs its own test
        // because the page count need not change there.
        if (pdf.PageCount() != before || row == 1)
            y += pdf.DrawTextBox(bold, QStringLiteral("Zestawienie dokumentów"), 0, pdf.LeftMargin(), y,
                                 pdf.PrintableWidth(), 100, 14, true, false);
        // DrawTextBox returns the height it used, so adding it puts y just under the text, where
        // the rule is drawn; 2 mm (about 5.7 points) then separate the rule from the next row.
        y += pdf.DrawTextBox(regular, text, 0, pdf.LeftMargin(), y, pdf.PrintableWidth(), 100, 10, true, false);
        pdf.DrawLine(pdf.LeftMargin(), y, pdf.LeftMargin() + pdf.PrintableWidth(), y, QColor(128, 128, 128), 0.1);
        y += PDFManager::MmToPt(2);
    }
    return pdf.SaveToFile(path) ? path : QString();
}

// Gives the shortest run in milliseconds, since other load on the machine can only lengthen a run.
// The start value 1e18 is replaced by the first run, so runs must be at least 1, which main
// ensures.
double timeIt(const std::function<void()>& run, int runs)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication is constructed, because the platform plugin is chosen
    // there. A platform already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max turns that or a negative count into 1;
    // without an argument it is 8.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTextStream out(stdout);

    // Deletes its folder when main returns, so it has to outlive every use of the sample; a folder
    // given as KEEP_FOLDER stays.
    QTemporaryDir temp;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temp.path();
    QDir().mkpath(folder);
    const QString pdf = makeReport(folder, pages);
    if (pdf.isEmpty()) {
        out << "could not write the sample PDF\n";
        return 1;
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    out << "sample: " << pages << " A4 report pages, 300 dpi, " << runs << " runs, " << cores << " cores\n";

    // Processes first, while this program is small (see ChildRun.h).
    const QString prefix = QDir(folder).filePath(QStringLiteral("ppm"));
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../skrytnik-cli"));
    QStringList otherClis;
    for (int a = 4; a < argc; ++a)
        otherClis << QString::fromLocal8Bit(argv[a]);
    std::vector<benchrun::Run> ours, theirs;
    // One list of runs for each extra build, at the same index as its path in otherClis.
    std::vector<std::vector<benchrun::Run>> others(static_cast<size_t>(otherClis.size()));
    const long floorKiB = benchrun::ownAnonymousKiB();
    // Running the tools in turn spreads changes in machine load over all of them instead of
    // charging them to one.
    for (int i = 0; i < runs; ++i) {
        theirs.push_back(benchrun::runProcess(
            QStringLiteral("pdftoppm"), {QStringLiteral("-jpeg"), QStringLiteral("-r"), QStringLiteral("300"), pdf, prefix}));
        ours.push_back(benchrun::runProcess(cli, {QStringLiteral("pdf-to-jpeg"), pdf}));
        for (qsizetype o = 0; o < otherClis.size(); ++o)
            others[static_cast<size_t>(o)].push_back(benchrun::runProcess(otherClis.at(o), {QStringLiteral("pdf-to-jpeg"), pdf}));
    }
    // The pdftoppm median is the reference for every line below, its own included.
    const benchrun::Run base = benchrun::median(theirs);
    out << "as processes, median of " << runs << " runs, tools alternating "
        << "(a peak reads no lower than this program's own " << floorKiB / 1024 << " MiB at fork):\n";
    out << benchrun::line(QStringLiteral("pdftoppm -jpeg -r 300"), base, base);
    out << benchrun::line(QStringLiteral("skrytnik-cli pdf-to-jpeg"), benchrun::median(ours), base);
    for (qsizetype o = 0; o < otherClis.size(); ++o)
        out << benchrun::line(otherClis.at(o), benchrun::median(others[static_cast<size_t>(o)]), base);

    // The default at 300 dpi is one page at a time (memory); all cores for comparison.
    const double oursAll = timeIt([&] { pdfrender::renderToJpeg(pdf, 300, cores); }, runs);
    const double oursOne = timeIt([&] { pdfrender::renderToJpeg(pdf, 300, 1); }, runs);
    // This time includes starting a process on every run, which the two in-process times above do
    // not have.
    const double pdftoppm = timeIt(
        [&] {
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-jpeg"), QStringLiteral("-r"), QStringLiteral("300"), pdf, prefix});
        },
        runs);

    out << "in this process, best of " << runs << " runs:\n";
    out << QStringLiteral("pdftoppm -jpeg -r 300        %1 ms (%2 ms a page)\n").arg(pdftoppm, 0, 'f', 0).arg(pdftoppm / pages, 0, 'f', 1);
    // A ratio below 1 means ours was faster: 500 ms against 1000 ms for 8 pages prints 62.5 ms a
    // page and ratio 0.50.
    out << QStringLiteral("ours, %1 threads              %2 ms (%3 ms a page)  ratio %4\n")
               .arg(cores).arg(oursAll, 0, 'f', 0).arg(oursAll / pages, 0, 'f', 1).arg(oursAll / pdftoppm, 0, 'f', 2);
    out << QStringLiteral("ours, 1 thread (the default) %1 ms (%2 ms a page)  ratio %3\n")
               .arg(oursOne, 0, 'f', 0).arg(oursOne / pages, 0, 'f', 1).arg(oursOne / pdftoppm, 0, 'f', 2);

    return 0;
}
