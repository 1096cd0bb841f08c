// Pages of a scanned PDF to JPEG at 300 dpi: `skrytnik-cli pdf-to-jpeg` against
// `pdftoppm -jpeg -r 300` on the same file, side by side in one run. The PDF is
// what `images-to-pdf` makes from 2000 x 2800 photographs. Each tool runs as its
// own process so wall time, CPU time and peak memory are its own.
// Plain timing program, not a test. OTHER_CLI: other builds of skrytnik-cli
// (earlier ones, say) to run in the same alternation.
//   bench_pdf_scanned_to_jpeg [PAGES] [RUNS] [KEEP_FOLDER] [OTHER_CLI...]
#include "ChildRun.h"
#include "attachments/ImagesToPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Photograph-like: soft gradients, shapes, a little sensor noise and some text,
// so the JPEG holds what a camera's would rather than flat colour.
QImage makePhoto(int seed)
{
    QRandomGenerator rng(static_cast<quint32>(seed) * 7919u + 1u);
    QImage image(2000, 2800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2000, 2800);
    g.setColorAt(0, QColor::fromHsv(rng.bounded(360), 60, 230));
    g.setColorAt(1, QColor::fromHsv(rng.bounded(360), 90, 120));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient r(rng.bounded(2000), rng.bounded(2800), 100 + rng.bounded(500));
        r.setColorAt(0, QColor::fromHsv(rng.bounded(360), 120, 200, 160));
        r.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(image.rect(), r);
    }
    p.setPen(QColor(20, 20, 20));
    QFont font = p.font();
    font.setPixelSize(42);
    p.setFont(font);
    for (int line = 0; line < 40; ++line)
        p.drawText(160, 300 + line * 56, QStringLiteral("Faktura VAT nr %1/2024 – Łódź, ul. Żółkiewskiego 12").arg(line + seed));
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(rng.bounded(17)) - 8;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

using benchrun::Run;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 16;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTextStream out(stdout);

    QTemporaryDir temp;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temp.path();
    QDir().mkpath(folder);
    const QString pdf = QDir(folder).filePath(QStringLiteral("scan.pdf"));
    if (!QFileInfo::exists(pdf)) {
        QStringList photos;
        for (int i = 0; i < pages; ++i) {
            const QString photo = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
            if (!makePhoto(i).save(photo, "JPEG", 90)) {
                out << "could not write " << photo << '\n';
                return 1;
            }
            photos << photo;
        }
        ImagesToPdf writer;
        writer.SourceList = photos;
        if (!writer.WriteImagesPdf(-1, true, pdf)) {
            out << "could not write the sample PDF\n";
            return 1;
        }
    }

    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../skrytnik-cli"));
    const QString prefix = QDir(folder).filePath(QStringLiteral("ppm"));
    out << "sample: " << pdf << ", " << pages << " scanned A4 pages from 2000x2800 photographs, "
        << "300 dpi, median of " << runs << " runs, tools alternating\n";
    out.flush();

    QStringList otherClis;
    for (int a = 4; a < argc; ++a)
        otherClis << QString::fromLocal8Bit(argv[a]);
    std::vector<Run> ours, theirs;
    std::vector<std::vector<Run>> others(static_cast<size_t>(otherClis.size()));
    const long floorKiB = benchrun::ownAnonymousKiB();
    for (int i = 0; i < runs; ++i) {
        theirs.push_back(benchrun::runProcess(
            QStringLiteral("pdftoppm"), {QStringLiteral("-jpeg"), QStringLiteral("-r"), QStringLiteral("300"), pdf, prefix}));
        ours.push_back(benchrun::runProcess(cli, {QStringLiteral("pdf-to-jpeg"), pdf}));
        for (qsizetype o = 0; o < otherClis.size(); ++o)
            others[static_cast<size_t>(o)].push_back(benchrun::runProcess(otherClis.at(o), {QStringLiteral("pdf-to-jpeg"), pdf}));
    }
    const Run base = benchrun::median(theirs);
    out << "(a peak reads no lower than this program's own " << floorKiB / 1024 << " MiB at fork)\n";
    out << benchrun::line(QStringLiteral("pdftoppm -jpeg -r 300"), base, base);
    out << benchrun::line(QStringLiteral("skrytnik-cli pdf-to-jpeg"), benchrun::median(ours), base);
    for (qsizetype o = 0; o < otherClis.size(); ++o)
        out << benchrun::line(otherClis.at(o), benchrun::median(others[static_cast<size_t>(o)]), base);
    return 0;
}
