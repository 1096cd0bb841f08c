// Times a backup copy of a 300 MB archive on its own and while another process keeps
// attaching files to it (one load, file copy and save after another, as
// `skrytnik-cli add-files` does), and checks each copy: every file its database lists
// must be in it. The archive: 30,000 documents (a database of about 80 MB) and 300
// files of 1 MB each in ZV_Files (stored as they are, like JPEG scans). The writer is this program run again with
// --writer; it says how many files it attached while the copy was made.
//
//   bench_backup_with_writer [FOLDER]   (default /tmp/skrytnik-backup-writer, made when missing)
#include "attachments/DocFiles.h"
#include "backup/ArchiveBackup.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFiles = 300;
// Has to stay a multiple of 4: prepare fills the buffer in 32-bit steps, here 250,000 of them, and
// a remainder would be left uninitialized.
constexpr int kFileBytes = 1000 * 1000;
constexpr int kDocuments = 30000;

// Builds the text of a single attachment that lists all the given files. The names must be stored
// names as they appear in ZV_Files, braces and extension included.
QString pliki(const QStringList& stored)
{
    QString text = QStringLiteral("#PLIK#\r\n#Skan\r\n#1\r\n#\r\n");
    for (const QString& s : stored)
        text += QStringLiteral("*strona\r\n#") + s + QStringLiteral("\r\n");
    return text;
}

void prepare(const QString& folder)
{
    QElapsedTimer t;
    t.start();
    QDir(folder).removeRecursively();
    const QString archive = folder + "/archiwum";
    QDir().mkpath(archive + "/ZV_Files");
    QRandomGenerator r(300);
    QStringList stored;
    for (int i = 0; i < kFiles; ++i) {
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        // Random bytes do not compress, so the copy has to carry their full size, as with JPEG
        // data.
        r.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        const QString name = QStringLiteral("{%1}.jpg").arg(i, 8, 10, QChar('0'));
        QFile f(archive + "/ZV_Files/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        stored << name;
    }
    // The file that the writer attaches again and again. It lies outside "archiwum", so it gets
    // into a copy only through the documents it is attached to.
    QFile source(folder + "/strona.jpg");
    source.open(QIODevice::WriteOnly);
    source.write(QByteArray(200 * 1000, 'j'));
    source.close();

    ProgramState state;
    Folders::setArchivePaths(state, archive + "/skrytn.skdb");
    TBazaDM dm;
    dm.Connect(archive + "/skrytn.skdb");
    DA_Baza store(dm, state);
    state.setCurrentGroup(1);
    dm.beginTransaction();
    for (int i = 0; i < kDocuments; ++i) {
        DA_Item d;
        d.name = QStringLiteral("Faktura %1").arg(i);
        // The repetition gives the database its size: with a five-digit number the sentence has 57
        // characters, and 16 of them make 912 per document.
        d.notes = QStringLiteral("płatność w terminie, oryginał w archiwum, pozycja %1; ").arg(i).repeated(16);
        // The files are dealt out in turn, so each is listed by 30,000 / 300 = 100 documents;
        // document 301 lists file 1.
        d.attachments().AttachmentsFromText(pliki({stored.at(i % kFiles)}));
        store.Save(d);
    }
    dm.commit();
    printf("made %s: %d files, %d MB, %d documents, in %.0f s\n", qPrintable(archive), kFiles,
           kFiles * kFileBytes / 1000000, kDocuments, t.elapsed() / 1000.0);
}

// The writer: attaches the source file to random documents until the stop file appears.
int writer(const QString& archive, const QString& source, const QString& stopFile)
{
    ProgramState& state = ProgramState::instance();
    Folders::setArchivePaths(state, archive);
    TBazaDM dm;
    if (!dm.Connect(archive))
        return 3;
    DA_Baza store(dm, state);
    state.setCurrentGroup(1);
    int added = 0;
    // The stop file is looked for between passes only, so an attachment already begun is finished
    // or undone before the count is printed.
    while (!QFileInfo::exists(stopFile)) {
        // Opened before the document is read, so that choosing, loading and saving it belong to
        // one transaction and no other writer can change the document in between.
        WriteTransaction write(dm);
        const auto rows = dm.select(QStringLiteral("select ID from DK_ITEMS order by random() limit 1"));
        DA_Item item;
        // The order of the tests matters: rows is checked before it is used, and next() must
        // succeed before text(0) is read. A pass that fails here has stored no file yet, so it can
        // simply be tried again.
        if (!write.began() || !rows || !rows->next() || !store.LoadById(rows->text(0), item))
            continue;
        P_DocFile a;
        // The file is stored before Save lists it, so a committed document does not name a file
        // that has yet to be written.
        a.AddFile(QString(), source, true, state.attachmentFolder);
        item.attachments().append(a);
        // commit is reached only when Save has written the document. If either fails, the file
        // stored above is deleted, since no document would list it.
        if (store.Save(item) == SaveOutcome::NotWritten || !write.commit())
            item.attachments().last().DeleteFilesAndClear(state.attachmentFolder);
        else
            ++added;
    }
    // The parent takes the whole standard output as the count, so nothing else may be printed
    // there in this mode.
    printf("%d\n", added);
    return 0;
}

// Listed stored names of the copy's database missing from the copy; -1 when unreadable.
int missingFromCopy(const QString& copy, const QString& scratch)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(copy).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return -1;
    QSet<QString> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.insert(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)));
    zip_file_t* db = zip_fopen(zip, "skrytn.skdb", 0);
    QFile out(scratch);
    // Truncate drops the database of the round before, which may have been longer.
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    std::vector<char> buffer(1 << 16);
    zip_int64_t n;
    while (db && (n = zip_fread(db, buffer.data(), buffer.size())) > 0)
        out.write(buffer.data(), n);
    out.close();
    if (db)
        zip_fclose(db);
    // Closes the zip without writing to it; the entry opened from it is closed first.
    zip_discard(zip);
    TBazaDM dm;
    if (!dm.Connect(scratch))
        return -1;
    int missing = 0;
    auto rows = dm.select(QStringLiteral("select Pliki from DK_ITEMS"));
    while (rows && rows->next()) {
        P_DocFiles files;
        files.AttachmentsFromText(rows->text(0));
        for (const P_DocFile& a : std::as_const(files))
            for (const P_FileItem& f : a.Files)
                missing += names.contains(QStringLiteral("ZV_Files/") + f.StoredName) ? 0 : 1;
    }
    return missing;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The writer mode needs three values after the switch: the archive, the file to attach and the
    // stop file.
    if (args.size() > 4 && args.at(1) == "--writer")
        return writer(args.at(2), args.at(3), args.at(4));
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/skrytnik-backup-writer");
    const QString archive = folder + "/archiwum/skrytn.skdb";
    if (!QFileInfo::exists(archive))
        prepare(folder);
    const QString out = folder + "/kopie";
    const QString stopFile = folder + "/stop";
    std::vector<double> alone, withWriter;
    for (int round = 0; round < 3; ++round) {
        // The two cases alternate within each round, so a machine that slows down or speeds up
        // over time affects both medians alike.
        for (const bool busy : {false, true}) {
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            // A stop file left from the round before would end the new writer at once.
            QFile::remove(stopFile);
            QProcess child;
            if (busy) {
                child.start(app.applicationFilePath(), {"--writer", archive, folder + "/strona.jpg", stopFile});
                child.waitForStarted();
                QThread::msleep(500);   // the writer is running
            }
            QElapsedTimer t;
            t.start();
            const ArchiveBackup::Outcome made = ArchiveBackup::make(archive, out + "/kopia.zip", JobControl{});
            // Taken before the writer is told to stop, so waiting for its last attachment is not
            // counted.
            const double s = t.nsecsElapsed() / 1e9;
            QString added = QStringLiteral("-");
            if (busy) {
                // The temporary QFile creates the file and closes it at the end of the statement;
                // its existence is the whole signal.
                QFile(stopFile).open(QIODevice::WriteOnly);
                // Waits until the writer has ended, so that its count is complete. As this comes
                // before the check of the outcome, a failed copy does not leave the writer
                // running.
                child.waitForFinished(-1);
                added = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            }
            if (made.status != ArchiveBackup::Outcome::Done) {
                printf("copy failed: %s\n", qPrintable(made.message));
                return 1;
            }
            (busy ? withWriter : alone).push_back(s);
            // The check of the copy runs after the time was taken and does not add to it. A round
            // without the writer shows "-" for the attached files.
            printf("round %d %s: %.2f s, files attached meanwhile %s, listed files missing from the copy %d\n", round + 1,
                   busy ? "with writer" : "alone      ", s, qPrintable(added),
                   missingFromCopy(made.copyPath, folder + "/sprawdz.skdb"));
        }
    }
    // The last figure is the slowdown: 2.0 s alone and 2.4 s with the writer print as 1.20x.
    printf("median: alone %.2f s, with a writer %.2f s (%.2fx)\n", median(alone), median(withWriter),
           median(withWriter) / median(alone));
    QDir(out).removeRecursively();
    return 0;
}
