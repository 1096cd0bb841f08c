// Times filing inbox files against what it is made of, in one process on one disk:
//   1,000 files (JPEG scans and PDF files) filed by InboxTaker (claim, verified and
//   synced copy, the document committed, the inbox file deleted) against `cp` of the
//   same files plus as many document inserts (each its own transaction);
//   a searchable PDF of a 300 dpi A4 scan (ImagesToPdf with PdfTextLayer) against
//   `tesseract IMAGE out -l pol pdf` (and with the engine's own languages, pol+eng).
// Plain timing program, not a test.
//   bench_inbox_bench [FILES] [OCR_RUNS] [FILING_ROUNDS]
#include "app/InboxFolder.h"
#include "app/InboxTaker.h"
#include "attachments/ImagesToPdf.h"
#include "base/PathInside.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "pdf/ReportFonts.h"
#include "textread/PdfTextLayer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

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

// Half JPEG scans (a page at 150 dpi, about 300 KB), half PDF files of one such page.
void makeFiles(const QString& folder, int count)
{
    QImage page = a4Page().scaled(1240, 1754, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 90);
    const QString pdf = QDir(folder).filePath(QStringLiteral("wzor.pdf"));
    {
        QFile f(QDir(folder).filePath(QStringLiteral("wzor.jpg")));
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    ImagesToPdf writer;
    writer.SourceList = {QDir(folder).filePath(QStringLiteral("wzor.jpg"))};
    writer.WriteImagesPdf(-1, true, pdf);
    QFile pdfFile(pdf);
    pdfFile.open(QIODevice::ReadOnly);
    const QByteArray pdfBytes = pdfFile.readAll();
    QFile::remove(pdf);
    QFile::remove(QDir(folder).filePath(QStringLiteral("wzor.jpg")));
    for (int i = 0; i < count; ++i) {
        const bool isPdf = i % 2 == 1;
        QFile f(QDir(folder).filePath(QStringLiteral("skan %1.%2").arg(i, 4, 10, QChar('0')).arg(isPdf ? "pdf" : "jpg")));
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = isPdf ? pdfBytes : jpeg;
        bytes.append(QByteArray::number(i));   // no two files alike
        f.write(bytes);
    }
}

struct Archive
{
    QTemporaryDir dir;
    ProgramState state;
    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
    Archive()
    {
        state.dataFolder = dir.path() + "/";
        Folders::adoptArchive(state, dir.filePath(QStringLiteral("skrytn.skdb")));
        dm.Connect(dir.filePath(QStringLiteral("skrytn.skdb")));
        store = std::make_unique<DA_Baza>(dm, state);
        state.setCurrentGroup(1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    const int ocrRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    // --- Filing ---
    QTemporaryDir source;
    makeFiles(source.path(), count);
    qint64 bytes = 0;
    for (const QFileInfo& f : QDir(source.path()).entryInfoList(QDir::Files))
        bytes += f.size();
    out << count << " files, " << bytes / (1024 * 1024) << " MiB\n";

    // The disk's flush time swings with the neighbours' load: the three are run in turn,
    // several rounds, and each round's ratios are printed with the medians.
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    std::vector<double> baselines, synced, singles, batches;
    for (int round = 0; round < rounds; ++round) {
        // Baseline: as many inserts of a document with one file, then cp of the files. cp
        // leaves its data to be written later: the sync after it is timed on its own.
        double copyOnly = 0, syncAfterCopy = 0, insertsOnly = 0;
        {
            Archive a;
            QDir().mkpath(a.state.attachmentFolder);
            QElapsedTimer t;
            t.start();
            const QStringList names = QDir(source.path()).entryList(QDir::Files);
            for (const QString& name : names) {
                DA_Item item;
                item.name = QFileInfo(name).completeBaseName();
                P_DocFile a1;
                a1.Code = item.name;
                a1.Files.append({item.name, name});
                item.attachments().append(a1);
                a.store->Save(item);
            }
            insertsOnly = seconds(t);
            QStringList args{QStringLiteral("-p")};
            for (const QString& name : names)
                args << QDir(source.path()).filePath(name);
            args << a.state.attachmentFolder;
            t.restart();
            QProcess::execute(QStringLiteral("cp"), args);
            copyOnly = seconds(t);
            t.restart();
            QProcess::execute(QStringLiteral("sync"), {});
            syncAfterCopy = seconds(t);
        }
        const double baseline = copyOnly + insertsOnly;
        // Filing: the same files from an inbox folder, one transaction each, then in
        // batches of 50 as skrytnik-cli does.
        double filing = 0, batched = 0;
        int filed = 0, filedInBatches = 0;
        {
            Archive a;
            QTemporaryDir inbox;
            for (const QString& name : QDir(source.path()).entryList(QDir::Files))
                QFile::copy(QDir(source.path()).filePath(name), QDir(inbox.path()).filePath(name));
            QProcess::execute(QStringLiteral("sync"), {});
            InboxFolder folder(inbox.path(), std::chrono::milliseconds(0));
            InboxTaker taker(a.dm, a.state);
            QElapsedTimer t;
            t.start();
            const QList<InboxEntry> entries = folder.scan();
            for (qsizetype i = 0; i < entries.size(); i += 50)
                for (const InboxResult& r : taker.fileAsDocuments(entries.mid(i, 50), {1}))
                    filedInBatches += r.filed() ? 1 : 0;
            batched = seconds(t);
        }
        {
            Archive a;
            QTemporaryDir inbox;
            for (const QString& name : QDir(source.path()).entryList(QDir::Files))
                QFile::copy(QDir(source.path()).filePath(name), QDir(inbox.path()).filePath(name));
            QProcess::execute(QStringLiteral("sync"), {});
            InboxFolder folder(inbox.path(), std::chrono::milliseconds(0));
            InboxTaker taker(a.dm, a.state);
            QElapsedTimer t;
            t.start();
            for (const InboxEntry& e : folder.scan())
                if (e.state == InboxState::Ready && taker.fileAsDocument(e, {1}).filed())
                    ++filed;
            filing = seconds(t);
        }
        out << "inserts " << insertsOnly << " s + cp " << copyOnly << " s = " << baseline << " s (sync after cp "
            << syncAfterCopy << " s)\n";
        out << "filed " << filed << " in " << filing << " s: " << filing / baseline << "x (goal <= 1.5x); against cp with its sync "
            << filing / (baseline + syncAfterCopy) << "x\n";
        out << "round " << round + 1 << ": filed " << filedInBatches << " in batches of 50 in " << batched << " s: " << batched / baseline
            << "x; against cp with its sync " << batched / (baseline + syncAfterCopy) << "x\n";
        out.flush();
        baselines.push_back(baseline);
        synced.push_back(baseline + syncAfterCopy);
        singles.push_back(filing);
        batches.push_back(batched);
    }
    out << "medians of " << rounds << " rounds: inserts + cp " << median(baselines) << " s (with cp's sync "
        << median(synced) << " s), filed one by one " << median(singles) << " s (" << median(singles) / median(baselines)
        << "x), in batches " << median(batches) << " s (" << median(batches) / median(baselines) << "x, goal <= 1.5x)\n";
    out.flush();

    // --- Searchable PDF ---
    QTemporaryDir dir;
    const QString scan = dir.filePath(QStringLiteral("skan.jpg"));
    a4Page().save(scan, "JPEG", 90);
    std::vector<double> ours, pol, polEng;
    for (int i = 0; i < ocrRuns; ++i) {
        QElapsedTimer t;
        t.start();
        ImagesToPdf writer;
        PdfTextLayer layer;   // the models are loaded for each file, as a command-line run does
        layer.attachTo(writer);
        writer.SourceList = {scan};
        if (!writer.WriteImagesPdf(-1, true, dir.filePath(QStringLiteral("ours.pdf")))) {
            out << "searchable PDF failed: " << writer.LastError << '\n';
            return 1;
        }
        ours.push_back(seconds(t));
        for (const auto& [languages, times] : {std::pair{QStringLiteral("pol"), &pol}, std::pair{QStringLiteral("pol+eng"), &polEng}}) {
            QProcess tess;
            t.restart();
            tess.start(QStringLiteral("tesseract"),
                       {scan, dir.filePath(QStringLiteral("theirs")), QStringLiteral("-l"), languages, QStringLiteral("pdf")});
            tess.waitForFinished(-1);
            times->push_back(seconds(t));
        }
        out << "run " << i + 1 << ": ours " << ours.back() << " s, tesseract pol " << pol.back() << " s, pol+eng "
            << polEng.back() << " s\n";
        out.flush();
    }
    out << "searchable PDF median: ours " << median(ours) << " s, tesseract -l pol pdf " << median(pol) << " s ("
        << median(ours) / median(pol) << "x, goal <= 1.2x), -l pol+eng " << median(polEng) << " s ("
        << median(ours) / median(polEng) << "x)\n";
    return 0;
}
