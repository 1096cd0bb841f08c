// Time of recognising one A4 page at 300 dpi with the program's reader against the
// `tesseract` command on the same picture with the same languages, run alternately in
// one process. Plain timing program, not a test.
//   bench_ocr_page [RUNS]
#include "pdf/ReportFonts.h"
#include "textread/FileTextReader.h"
#include "textread/OcrEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// A full A4 page of Polish invoice lines, 11 pt Tahoma, at 300 dpi.
QImage a4Page()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(Qt::black);
    p.setFont(reportfonts::font(QStringLiteral("Tahoma"), 11));
    for (int row = 0; row < 36; ++row)
        p.drawText(200, 250 + row * 85,
                   QStringLiteral("%1. Faktura VAT nr FV/%1/2024 – Łódź, ul. Żółkiewskiego 5; wartość %2 zł brutto")
                       .arg(row + 1).arg((row + 1) * 37.5, 0, 'f', 2));
    return page;
}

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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("strona.png"));
    a4Page().save(png);

    OcrEngine engine;
    QElapsedTimer startTimer;
    startTimer.start();
    const bool started = engine.start();
    const double startSeconds = startTimer.nsecsElapsed() / 1e9;
    if (!started) {
        out << engine.error() << '\n';
        return 1;
    }
    FileTextReader reader(engine);
    std::vector<double> ours, theirs;
    int ourLetters = 0, theirLetters = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const FileText text = reader.read(png);
        ours.push_back(t.nsecsElapsed() / 1e9);
        ourLetters = int(text.text.size());

        QProcess tess;
        t.restart();
        tess.start(QStringLiteral("tesseract"), {png, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("pol+eng")});
        tess.waitForFinished(-1);
        theirs.push_back(t.nsecsElapsed() / 1e9);
        theirLetters = int(QString::fromUtf8(tess.readAllStandardOutput()).simplified().size());
        out << "run " << i + 1 << ": ours " << ours.back() << " s, tesseract " << theirs.back() << " s\n";
        out.flush();
    }
    // The engine keeps its models loaded between files; the command loads them every time.
    out << "median: ours " << median(ours) << " s (" << ourLetters << " characters), tesseract " << median(theirs)
        << " s (" << theirLetters << " characters), ratio " << median(ours) / median(theirs) << '\n'
        << "loading the models once: " << startSeconds << " s; ratio with it counted in every page "
        << (median(ours) + startSeconds) / median(theirs) << '\n';
    return 0;
}
