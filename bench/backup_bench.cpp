// Times a backup copy and a restore of a large archive against Info-ZIP on the same
// files: `zip -1 -r` for the copy (fastest compression, as the copy uses) and `unzip`
// for the restore. The archive: 100,000 documents and about 500 MB of JPEG and PDF
// files in ZV_Files. Peak memory is read from the process's own resource usage; the
// archive is made by a child run so that its memory does not count.
//
//   bench_backup_bench [FOLDER]   (default /tmp/skrytnik-backup-bench, made when missing)
#include "attachments/ImagesToPdf.h"
#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// Decimal megabytes. The writing loop tests the sum before each file, so the total passes this by
// less than one file.
constexpr qint64 kFileBytes = 500LL * 1000 * 1000;

QStringList kNames = {"Faktura VAT", "Umowa najmu lokalu", "Polisa OC", "Rachunek za prąd", "Akt notarialny",
                      "Świadectwo pracy", "Gwarancja", "Paragon", "Wyciąg bankowy", "Protokół odbioru"};

// A photo-like page: soft shapes and grain, so that JPEG sizes are those of real scans.
QImage scanLike(QRandomGenerator& r)
{
    // RGB32 stores each pixel as one 32-bit QRgb, which lets the grain loop below treat a scan
    // line as an array of QRgb.
    QImage image(1700, 2200, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QColor(r.bounded(256), r.bounded(256), r.bounded(256)));
        p.drawText(r.bounded(1600), r.bounded(2200), QStringLiteral("Faktura VAT nr %1/2015 Łódź").arg(r.bounded(9999)));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The offset runs from -12 to 11 and is the same for red, green and blue, so the grain
            // is lighter or darker but not coloured. On the near-white background it can leave the
            // byte range, for example 250 + 11 = 261, so each channel is clamped to 255.
            const int g = int(r.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + g, 255), qBound(0, qGreen(c) + g, 255), qBound(0, qBlue(c) + g, 255));
        }
    }
    return image;
}

// Runs in a child process started by main. Everything already in the folder is deleted first, so
// the folder must hold nothing but this benchmark's data.
void prepare(const QString& folder)
{
    QElapsedTimer t;
    t.start();
    QDir(folder).removeRecursively();
    const QString archive = folder + "/archiwum";
    QDir().mkpath(archive + "/ZV_Files");
    QRandomGenerator r(2015);

    std::vector<QByteArray> jpegs;
    std::vector<QByteArray> pdfs;
    // Only six pages are drawn and encoded, and their bytes are reused for all stored files. Each
    // PDF holds its page twice. The base files stay beside "archiwum", outside the folder that
    // gets copied.
    for (int i = 0; i < 6; ++i) {
        const QString jpeg = folder + QStringLiteral("/base%1.jpg").arg(i);
        scanLike(r).save(jpeg, "JPG", 85);
        QFile f(jpeg);
        f.open(QIODevice::ReadOnly);
        jpegs.push_back(f.readAll());
        ImagesToPdf writer;
        writer.SourceList = {jpeg, jpeg};
        const QString pdf = folder + QStringLiteral("/base%1.pdf").arg(i);
        writer.WriteImagesPdf(-1, true, pdf);
        QFile g(pdf);
        g.open(QIODevice::ReadOnly);
        pdfs.push_back(g.readAll());
    }
    qint64 written = 0;
    int files = 0;
    while (written < kFileBytes) {
        // Of every four files the last is a PDF: 0, 1 and 2 are JPEG, 3 is PDF. The base is chosen
        // by the remainder, so file 7 is a PDF made from pdfs[7 % 6], which is pdfs[1].
        const bool pdf = files % 4 == 3;
        QByteArray bytes = pdf ? pdfs[files % pdfs.size()] : jpegs[files % jpegs.size()];
        // Every file its own content: a few bytes after the end marker.
        bytes += QByteArray::number(r.generate64(), 16);
        QFile f(QStringLiteral("%1/ZV_Files/{%2}.%3").arg(archive).arg(files, 8, 10, QChar('0')).arg(pdf ? "pdf" : "jpg"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        written += bytes.size();
        ++files;
    }

    TBazaDM dm;
    dm.Connect(archive + "/skrytn.skdb");
    ProgramState state;
    DA_Baza store(dm, state);
    state.setCurrentGroup(1);
    // One transaction around all the saves; without it SQLite would commit, and sync to disk, for
    // each document.
    dm.beginTransaction();
    for (int i = 0; i < 100000; ++i) {
        DA_Item d;
        d.name = kNames.at(r.bounded(kNames.size())) + QStringLiteral(" ") + QString::number(r.bounded(1, 500));
        d.number = QStringLiteral("%1/%2").arg(r.bounded(1, 9999)).arg(2000 + r.bounded(26));
        d.issuer = QStringLiteral("Kowalski i Wspólnicy sp. z o.o.");
        d.placeOfIssue = QStringLiteral("Łódź");
        d.binder = QStringLiteral("Segregator %1").arg(r.bounded(40));
        d.notes = QStringLiteral("płatność w terminie, oryginał w archiwum");
        d.attachments().AttachmentsFromText(
            QStringLiteral("#PLIK#\r\n#Skan\r\n#1\r\n#\r\n*strona 1\r\n#{%1}.jpg\r\n").arg(r.bounded(files), 8, 10, QChar('0')));
        store.Save(d);
    }
    dm.commit();
    // Opening for writing is enough to create an empty file. Both names are passed to zip
    // explicitly, so they have to exist.
    QFile(archive + "/grupy.ini").open(QIODevice::WriteOnly);
    QFile(archive + "/segregatory.ini").open(QIODevice::WriteOnly);
    printf("made %s: %d files, %.0f MB, database %.0f MB, in %.0f s\n", qPrintable(archive), files, written / 1e6,
           QFileInfo(archive + "/skrytn.skdb").size() / 1e6, t.elapsed() / 1000.0);
}

double seconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Wall time of an outside tool, including the start of its process. Relative names in args are
// resolved against dir. A nonzero exit code is only printed and the time is still returned, so a
// printed failure means that the ratios built on it do not count.
double runTool(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const double s = seconds(t);
    if (p.exitCode() != 0)
        printf("%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return s;
}

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls. For RUSAGE_CHILDREN it
// is the largest single child waited for, not the sum of the children.
long peakKiB(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

// Takes a copy, so the caller's times keep their run order. The vector must not be empty; of 3.1,
// 2.9 and 3.0 the result is 3.0, and an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures and PDF pages are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Element 0 is the program itself, so "--prepare FOLDER" makes three arguments. This branch
    // must come before the check for the archive, or the child would start another child.
    if (args.size() > 2 && args.at(1) == "--prepare") {
        prepare(args.at(2));
        return 0;
    }
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/skrytnik-backup-bench");
    const QString archive = folder + "/archiwum";
    if (!QFileInfo::exists(archive + "/skrytn.skdb")) {
        QProcess child;
        // Passes the child's output through, so its report on the archive made appears in this
        // program's own output.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {"--prepare", folder});
        child.waitForFinished(-1);
    }
    // Read before the first copy. As the peak cannot fall, the rise from here to the last reading
    // is what the copies and restores added.
    const long startKiB = peakKiB(RUSAGE_SELF);
    const QString out = folder + "/wynik";
    std::vector<double> zipTimes, copyTimes, unzipTimes, restoreTimes;
    QString copy;
    for (int run = 0; run < 3; ++run) {
        // Each round starts with empty folders. zip would otherwise update the kopia.zip of the
        // round before instead of writing a new one.
        QDir(out).removeRecursively();
        QDir().mkpath(out + "/zip");
        QDir().mkpath(out + "/kopia");
        QDir().mkpath(out + "/unzip");
        QDir().mkpath(out + "/odtworz");

        // Run inside the archive folder so that the entries get the relative names a copy has, not
        // full paths.
        zipTimes.push_back(runTool("zip", {"-1", "-r", "-q", out + "/zip/kopia.zip", "skrytn.skdb", "grupy.ini",
                                           "segregatory.ini", "ZV_Files"},
                                   archive));
        QElapsedTimer t;
        t.start();
        const ArchiveBackup::Outcome made = ArchiveBackup::make(archive + "/skrytn.skdb", out + "/kopia/kopia.zip", JobControl{});
        copyTimes.push_back(seconds(t));
        if (made.status != ArchiveBackup::Outcome::Done) {
            printf("copy failed: %s\n", qPrintable(made.message));
            return 1;
        }
        // The path comes from the outcome, not from the name asked for above, and both restores
        // below read it.
        copy = made.copyPath;

        // unzip unpacks the copy made by this program and not the one from zip, so both restores
        // have the same input.
        unzipTimes.push_back(runTool("unzip", {"-q", copy, "-d", out + "/unzip"}, out));
        // The timer has been running since before the copy, so it is restarted to leave out the
        // copy and unzip.
        t.restart();
        const ArchiveRestore::Outcome back = ArchiveRestore::restore(copy, out + "/odtworz", JobControl{});
        restoreTimes.push_back(seconds(t));
        if (back.status != ArchiveRestore::Outcome::Done) {
            printf("restore failed: %s\n", qPrintable(back.message));
            return 1;
        }
        printf("run %d: zip -1 %.2f s, copy %.2f s, unzip %.2f s, restore %.2f s\n", run + 1, zipTimes.back(),
               copyTimes.back(), unzipTimes.back(), restoreTimes.back());
    }
    // copy still names the file of the last round, which exists until the output folder is removed
    // at the end.
    printf("copy file %.0f MB (zip -1: %.0f MB)\n", QFileInfo(copy).size() / 1e6,
           QFileInfo(out + "/zip/kopia.zip").size() / 1e6);
    // Each ratio divides two medians; below 1 means this program was faster, for example 4.0 s
    // against 5.0 s gives 0.80.
    printf("median: copy %.2f s / zip -1 -r %.2f s = %.2f; restore %.2f s / unzip %.2f s = %.2f\n", median(copyTimes),
           median(zipTimes), median(copyTimes) / median(zipTimes), median(restoreTimes), median(unzipTimes),
           median(restoreTimes) / median(unzipTimes));
    printf("peak memory: this process %ld MiB at start, %ld MiB after three copies and restores; zip/unzip %ld MiB\n",
           startKiB / 1024, peakKiB(RUSAGE_SELF) / 1024, peakKiB(RUSAGE_CHILDREN) / 1024);
    // Only the results go; the archive is kept, so the next run can skip making it.
    QDir(out).removeRecursively();
    return 0;
}
