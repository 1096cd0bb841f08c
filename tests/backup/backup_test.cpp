// Making a copy: what goes in, how it is stored, its name, and what a stopped or
// failed copy leaves behind.
#include "BackupRig.h"
#include "app/ArchiveTrash.h"
#include "config/Folders.h"
#include "db/DocumentStore.h"
#include "db/Tables.h"
#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "backup/CopyName.h"
#include "db/ArchiveDatabase.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sys/stat.h>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

using namespace backuptest;
using testsupport::TempFolder;

namespace {

// Makes copies of real archives with ArchiveBackup::make and judges them by what they yield: the
// zip is read entry by entry, or restored into a new folder and opened through a separate
// connection. The copies go to one file name inside a temporary folder, and the tree of that
// folder then shows whether a snapshot or partial file stayed behind. JobControl is the way into a
// running copy: through its progress callback tests record the reports, ask for a stop, hold the
// copy up or remove a file. A copy that stops or fails must leave the folder as it was.
QString copyIn(const TempFolder& folder)
{
    return folder.file(QStringLiteral("kopia.zip"));
}

// Opens its own connection, so it sees what is committed in the file and not what another
// connection still holds in a transaction. A file that cannot be opened gives a marker instead of
// an empty list; as it counts as one name, checks for 2 or 3 documents fail on it too.
QStringList documentNames(const QString& archivePath)
{
    TBazaDM dm;
    if (!dm.Connect(archivePath))
        return {QStringLiteral("<cannot open>")};
    QStringList names;
    auto cursor = dm.select(QStringLiteral("select Nazwa from DK_ITEMS order by IDDB"));
    while (cursor && cursor->next())
        names << cursor->text(0);
    return names;
}

} // namespace

TEST(Backup, CopyHoldsDatabaseFilesAndDictionariesAndRestoresToTheSameArchive)
{
    ArchiveWithFiles a;
    TempFolder out;
    JobControl control;
    QList<int> reports;
    // The list is read after make has returned, when no more reports come.
    control.onProgress = [&reports](int p) { reports << p; };

    const ArchiveBackup::Outcome done = ArchiveBackup::make(a.archive.path, copyIn(out), control);
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("Kopia została utworzona."));
    EXPECT_EQ(done.copyPath, copyIn(out));
    EXPECT_EQ(treeOf(out.path()), QStringList{"kopia.zip"}) << "no snapshot or partial file is left";
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), 100);
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    // A QMap keeps its keys sorted, so the expected list below is in that order: capitals before
    // small letters, and the digit of 2015 before the brace.
    QMap<QString, ZipEntryInfo> entries;
    for (const ZipEntryInfo& e : readZip(copyIn(out)))
        entries.insert(QString::fromUtf8(e.name), e);
    const QStringList expected = {"ZV_Files/2015/{D4}.xml", "ZV_Files/{A1}.jpg", "ZV_Files/{B2}.PDF", "ZV_Files/{C3}.txt",
                                  "grupy.ini", "segregatory.ini", "skrytn.skdb"};
    EXPECT_EQ(entries.keys(), expected);
    for (auto it = a.stored.cbegin(); it != a.stored.cend(); ++it)
        EXPECT_EQ(entries.value("ZV_Files/" + it.key()).bytes, it.value()) << it.key().toStdString();
    EXPECT_EQ(entries.value("grupy.ini").bytes, a.groups);
    EXPECT_EQ(entries.value("segregatory.ini").bytes, a.binders);
    // Pictures and PDF files are stored as they are; text is deflated.
    EXPECT_EQ(entries.value("ZV_Files/{A1}.jpg").method, ZIP_CM_STORE);
    // This extension is written in capitals, so the choice between storing and deflating has to
    // disregard case.
    EXPECT_EQ(entries.value("ZV_Files/{B2}.PDF").method, ZIP_CM_STORE);
    EXPECT_EQ(entries.value("ZV_Files/{C3}.txt").method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries.value("skrytn.skdb").method, ZIP_CM_DEFLATE);

    TempFolder restored;
    const ArchiveRestore::Outcome back = ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{});
    ASSERT_EQ(back.status, ArchiveRestore::Outcome::Done) << back.message.toStdString();
    // The copy is unpacked into a Skrytnik folder made inside the chosen one; the database lies
    // directly in it.
    EXPECT_EQ(back.databasePath, restored.file("Skrytnik/skrytn.skdb"));
    EXPECT_TRUE(back.databaseOpens);
    EXPECT_EQ(documentNames(back.databasePath), (QStringList{"Umowa najmu", "Polisa OC"}));
    EXPECT_EQ(testsupport::readAll(restored.file("Skrytnik/ZV_Files/2015/{D4}.xml")), a.stored.value("2015/{D4}.xml"));
    EXPECT_EQ(testsupport::readAll(restored.file("Skrytnik/grupy.ini")), a.groups);
}

TEST(Backup, CopyIsASnapshotOfCommittedDataWhileTheProgramKeepsItsConnection)
{
    ArchiveWithFiles a;
    // The transaction stays open during the whole copy. The document added in it is visible to
    // this connection but not committed, so it must not reach the copy.
    ASSERT_TRUE(a.archive.dm.beginTransaction());
    a.archive.addGeneral(1, QStringLiteral("Jeszcze nie zapisany"));
    TempFolder out;
    const ArchiveBackup::Outcome done = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    // Comes after make, so the new document cannot belong to the snapshot, and before the asserts,
    // so the transaction is ended even when one of them fails.
    a.archive.dm.commit();
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();

    TempFolder restored;
    ASSERT_EQ(ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{}).status, ArchiveRestore::Outcome::Done);
    EXPECT_EQ(documentNames(restored.file("Skrytnik/skrytn.skdb")), (QStringList{"Umowa najmu", "Polisa OC"}));
    // The program's own connection goes on working.
    EXPECT_EQ(documentNames(a.archive.path).size(), 3);
}

TEST(Backup, CopyNameCarriesDateAndTwentyFourHourTime)
{
    // The times are picked to tell a 24-hour clock from a 12-hour one: 14:05:09 must give
    // 14-05-09, not 02-05-09, and one second past midnight gives 00-00-01, not 12-00-01. Single
    // digits are padded to two.
    const struct
    {
        QDateTime when;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2015, 3, 1), QTime(14, 5, 9)), "/kopie/skrytn_Kopia_2015-03-01 14-05-09.zip"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), "/kopie/skrytn_Kopia_2024-12-31 23-59-00.zip"},
        {QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)), "/kopie/skrytn_Kopia_2025-01-02 00-00-01.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyName::forMoment("/kopie", c.when, CopyName::prefix()), QString::fromUtf8(c.name));
}

TEST(Backup, StoppedCopyLeavesNothingInEveryStage)
{
    ArchiveWithFiles a(3000000);
    // Early (database snapshot), while writing and while reading the copy back.
    for (const int at : {0, 40, 90}) {
        TempFolder out;
        StopAt stop(at);
        const ArchiveBackup::Outcome r = ArchiveBackup::make(a.archive.path, copyIn(out), stop.control);
        EXPECT_EQ(r.status, ArchiveBackup::Outcome::Stopped) << at;
        EXPECT_EQ(r.message, QStringLiteral("Operacja została przerwana przez użytkownika!"));
        EXPECT_EQ(treeOf(out.path()), QStringList()) << at;
        // A finished copy ends with a report of 100, as the first test checks; a lower last value
        // shows that the work was really cut off.
        EXPECT_LT(stop.reports.last(), 100) << at;
    }
    // The archive is usable afterwards.
    EXPECT_EQ(documentNames(a.archive.path).size(), 2);
}

TEST(Backup, FailuresAreReportedWithTheirPlaceAndLeaveNothing)
{
    // The picture is stored without deflating, so its 400000 bytes cannot fit under the limit of
    // 150000 used below.
    ArchiveWithFiles a(400000);
    TempFolder out;

    // The folder meant to receive the copy does not exist, and the message must say which folder
    // that was.
    const QString missing = out.file("nie-ma");
    ArchiveBackup::Outcome r = ArchiveBackup::make(a.archive.path, QDir(missing).filePath("k.zip"), JobControl{});
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_TRUE(r.message.contains(missing)) << r.message.toStdString();

    {
        // A disk that fills up half way.
        testsupport::FileSizeLimit limit(150000);
        r = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    }
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_NE(r.message, QStringLiteral("Kopia została utworzona."));
    // Just the start is fixed, since the rest of the message depends on the step that ran into the
    // limit.
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Nie można"))) << r.message.toStdString();
    EXPECT_EQ(treeOf(out.path()), QStringList());

    // The file has the name of an archive but no SQLite header. It lies in the folder meant for
    // the copy, so it is the one file expected there afterwards.
    const QString notAnArchive = out.file("zepsuta.skdb");
    testsupport::writeAll(notAnArchive, QByteArray(8192, 'x'));
    r = ArchiveBackup::make(notAnArchive, copyIn(out), JobControl{});
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_TRUE(r.message.contains(notAnArchive)) << r.message.toStdString();
    EXPECT_EQ(treeOf(out.path()), QStringList{"zepsuta.skdb"});
}

namespace {

// The file change counter of an SQLite file (header bytes 24 to 27): every commit raises it.
quint32 commitsOf(const QString& path)
{
    // Reads the raw header without SQLite. A file that cannot be opened or is shorter than 28
    // bytes counts as 0 commits, so a loop waiting for a higher number simply goes on. The counter
    // is big-endian: bytes 00 00 01 02 give 258.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = f.read(28);
    return header.size() < 28 ? 0 : qFromBigEndian<quint32>(header.constData() + 24);
}

// The stored names every document of an archive file lists.
QStringList listedNames(const QString& archivePath)
{
    // Flattens the lists: a document has attachments and an attachment has files. Documents with
    // no list are left out by the query, and a name listed twice appears twice, so the size counts
    // listings and not different files.
    TBazaDM dm;
    if (!dm.Connect(archivePath))
        return {QStringLiteral("<cannot open>")};
    QStringList names;
    auto cursor = dm.select(QStringLiteral("select Pliki from DK_ITEMS where Pliki is not null"));
    while (cursor && cursor->next()) {
        P_DocFiles files;
        files.AttachmentsFromText(cursor->text(0));
        // A range loop over a Qt container that is not const may detach it, that is, copy it;
        // as_const avoids that.
        for (const P_DocFile& a : std::as_const(files))
            for (const P_FileItem& f : a.Files)
                names << f.StoredName;
    }
    return names;
}

// Writes the attachment list as text instead of attaching real files, so a document can list a
// name that is not on the disk. After the head of the attachment each name adds two lines: for
// {A1}.jpg these are "*strona" and "#{A1}.jpg".
DA_Item documentListing(testsupport::TestArchive& archive, const QStringList& storedNames)
{
    QString pliki = QStringLiteral("#PLIK#\r\n#Skan\r\n#1\r\n#\r\n");
    for (const QString& name : storedNames)
        pliki += QStringLiteral("*strona\r\n#") + name + QStringLiteral("\r\n");
    archive.state.setCurrentGroup(1);
    DA_Item item;
    item.name = QStringLiteral("Skany");
    item.attachments().AttachmentsFromText(pliki);
    archive.store->Save(item);
    return item;
}

} // namespace

// Another process keeps attaching files while the copy is made; the copy's database is
// taken at one moment and every file it lists is in the copy with its bytes.
TEST(Backup, EveryFileTheCopiedDatabaseListsIsInTheCopyWhileAnotherProcessAddsFiles)
{
    ArchiveWithFiles a;
    // Notes of a few MB: the snapshot takes many slices and reports progress on the way.
    a.archive.addGeneral(1, QStringLiteral("Notatki"), QStringLiteral("1"), QString::fromUtf8(text(60000)));
    const QString archive = a.archive.path;
    QByteArray out, err;
    // The command prints the id of the new document, which the attach command and the writer below
    // need.
    ASSERT_EQ(testsupport::runCli({"--archive", archive, "add", "--group", "1", "--set", "Nazwa=Skany"}, &out, &err), 0)
        << err.toStdString();
    const QString id = QString::fromUtf8(out).trimmed();
    TempFolder inbox;
    const QString page = inbox.file("strona.pdf");
    testsupport::writeAll(page, noise(30000, 9));
    // Gives the document its first attachment, the one the writer goes on adding files to.
    ASSERT_EQ(testsupport::runCli({"--archive", archive, "attach", id, "--group", "1", "--code", "A", page}, &out, &err), 0)
        << err.toStdString();

    // The writer: skrytnik-cli add-files in a loop until the stop file appears.
    const QString stopFile = inbox.file("stop");
    QProcess writer;
    // With sh -c the word after the script becomes $0, so the program is $1, the archive $2, the
    // id $3, the page $4 and the stop file $5. Passed this way, paths with spaces need no quoting
    // of their own. A round that fails is not noticed: its output is dropped and the loop tries
    // again.
    writer.start("/bin/sh", {"-c",
                             "while [ ! -e \"$5\" ]; do \"$1\" --archive \"$2\" add-files \"$3\" --group 1 --attachment 1 "
                             "\"$4\" >/dev/null 2>&1; done",
                             "sh", QStringLiteral(SKRYTNIK_CLI_PATH), archive, id, page, stopFile});
    ASSERT_TRUE(writer.waitForStarted());
    const quint32 atStart = commitsOf(archive);
    // Two commits past the start show that the writer is at work before the copy begins; otherwise
    // the test could pass with nothing happening beside it.
    ASSERT_TRUE(waitUntil([&] { return commitsOf(archive) >= atStart + 2; })) << "the writer commits";

    // At the first progress report the copy waits for three more of the writer's commits
    // (or five seconds, when the snapshot keeps them waiting).
    JobControl control;
    bool waited = false;
    control.onProgress = [&](int) {
        // exchange gives back the old value and sets the flag, so the first report passes on to
        // the wait and the later ones return at once.
        if (std::exchange(waited, true))
            return;
        // Read inside the callback, so the commits counted fall within the running copy. With 40
        // here the wait ends at 43, or after 5000 ms.
        const quint32 before = commitsOf(archive);
        QElapsedTimer t;
        t.start();
        while (commitsOf(archive) < before + 3 && t.elapsed() < 5000)
            QThread::msleep(20);
    };
    TempFolder copies;
    const ArchiveBackup::Outcome done = ArchiveBackup::make(archive, copyIn(copies), control);
    // Written before the asserts on the copy, so the writer gets its signal to end even when the
    // copy has failed.
    testsupport::writeAll(stopFile, "");
    // From here on the archive no longer changes, and the list read from it below is final.
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();
    EXPECT_TRUE(done.missing.isEmpty());
    // Counts the live archive, which may by now list more files than the database in the copy
    // does.
    EXPECT_GT(listedNames(archive).size(), 3) << "the writer added files";

    QMap<QString, QByteArray> entries;
    for (const ZipEntryInfo& e : readZip(copyIn(copies)))
        entries.insert(QString::fromUtf8(e.name), e.bytes);
    TempFolder unpacked;
    // The database is opened by path, so its bytes are first written out to a folder of their own.
    testsupport::writeAll(unpacked.file("skrytn.skdb"), entries.value("skrytn.skdb"));
    const QStringList listed = listedNames(unpacked.file("skrytn.skdb"));
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(listed.size(), 3);
    for (const QString& name : listed) {
        // Checked separately because value() returns an empty array for an absent key, which would
        // read as wrong contents and not as a missing file.
        ASSERT_TRUE(entries.contains("ZV_Files/" + name)) << name.toStdString() << " of " << listed.size();
        // The page is the source of every file the writer adds, so one comparison serves for all
        // the listed names.
        EXPECT_EQ(entries.value("ZV_Files/" + name), testsupport::readAll(page)) << name.toStdString();
    }
}

// Two copies asked for under one name (two in the same second, even of two archives)
// never replace each other nor any other file.
TEST(Backup, CopiesNeverReplaceAFileAndTwoAtOnceKeepBoth)
{
    ArchiveWithFiles a;
    ArchiveWithFiles b;
    // The second archive has three documents against two in the first; the number later tells
    // whose copy is whose.
    b.archive.addGeneral(1, QStringLiteral("Tylko w drugim"));
    TempFolder out;
    // A file already under the wanted name, which must keep its contents byte for byte.
    testsupport::writeAll(copyIn(out), "moja kopia, nie ruszać");

    // The mask is set to a known value so the expected rights do not depend on who runs the test:
    // 0666 without 022 is 0644. It applies to the whole process, so the former one is put back
    // right after the copy.
    const mode_t umask = ::umask(022);
    const ArchiveBackup::Outcome first = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    ::umask(umask);
    ASSERT_EQ(first.status, ArchiveBackup::Outcome::Done) << first.message.toStdString();
    // The asked name is taken, so a number goes in before the extension, starting from 2.
    EXPECT_EQ(first.copyPath, out.file("kopia (2).zip"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(first.copyPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the usual rights, as every file made with this umask";
    EXPECT_EQ(testsupport::readAll(copyIn(out)), "moja kopia, nie ruszać");

    // Each thread writes to its own outcome, and both are joined before either is read, so no lock
    // is needed.
    ArchiveBackup::Outcome ofA, ofB;
    std::thread one([&] { ofA = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{}); });
    std::thread two([&] { ofB = ArchiveBackup::make(b.archive.path, copyIn(out), JobControl{}); });
    one.join();
    two.join();
    ASSERT_EQ(ofA.status, ArchiveBackup::Outcome::Done) << ofA.message.toStdString();
    ASSERT_EQ(ofB.status, ArchiveBackup::Outcome::Done) << ofB.message.toStdString();
    EXPECT_NE(ofA.copyPath, ofB.copyPath);
    // Which thread gets (3) and which (4) is left to chance, so the test asks for two different
    // paths and for the set of names.
    EXPECT_EQ(treeOf(out.path()), (QStringList{"kopia (2).zip", "kopia (3).zip", "kopia (4).zip", "kopia.zip"}));

    // Pairs each copy with the number of documents in its own archive. If the two had got mixed up
    // or one had overwritten the other, a count would be wrong.
    for (const auto& [copy, expected] : {std::pair{ofA.copyPath, 2}, std::pair{ofB.copyPath, 3}}) {
        TempFolder restored;
        const ArchiveRestore::Outcome r = ArchiveRestore::restore(copy, restored.path(), JobControl{});
        ASSERT_EQ(r.status, ArchiveRestore::Outcome::Done) << r.message.toStdString();
        EXPECT_EQ(documentNames(r.databasePath).size(), expected) << copy.toStdString();
    }
}

// A file the database lists that was gone before the copy began cannot be copied: the
// copy is made and names it. One that disappears while the copy is written fails it.
TEST(Backup, ListedFilesMissingBeforeOrLostDuringTheCopyAreNamed)
{
    ArchiveWithFiles a;
    // The first name is a file the archive really has, the second was never written.
    documentListing(a.archive, {"{A1}.jpg", "{ZAGINIONY}.pdf"});
    TempFolder out;
    const ArchiveBackup::Outcome made = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    ASSERT_EQ(made.status, ArchiveBackup::Outcome::Done) << made.message.toStdString();
    // The file that exists must not be listed here: missing names just what could not be copied.
    EXPECT_EQ(made.missing, QStringList{"{ZAGINIONY}.pdf"});
    // The copy still counts as made, so the message begins as usual and goes on with the names of
    // the missing files.
    EXPECT_TRUE(made.message.startsWith("Kopia została utworzona.")) << made.message.toStdString();
    EXPECT_TRUE(made.message.contains("{ZAGINIONY}.pdf")) << made.message.toStdString();

    // Listed and present when the snapshot is taken, gone when its bytes are due.
    const QString listedFile = QDir(a.archive.state.attachmentFolder).filePath("{A1}.jpg");
    JobControl control;
    // Runs at every report. The first call removes the file; on later calls remove finds nothing
    // and returns false.
    control.onProgress = [&](int) { QFile::remove(listedFile); };
    TempFolder out2;
    const ArchiveBackup::Outcome lost = ArchiveBackup::make(a.archive.path, copyIn(out2), control);
    EXPECT_EQ(lost.status, ArchiveBackup::Outcome::Failed);
    EXPECT_TRUE(lost.message.contains("{A1}.jpg")) << lost.message.toStdString();
    EXPECT_EQ(treeOf(out2.path()), QStringList());
}

// Every name Linux allows (but '/' and NUL) comes back from a copy as it was: in the
// files folder and as the archive's own file name.
TEST(Backup, AnyLinuxFileNameRoundTrips)
{
    TempFolder source;
    // A backslash, a space, a Polish letter and a tab, in the name of the database itself.
    const QString dbName = QStringLiteral("archiwum\\2015 ł\t.skdb");
    {
        TBazaDM dm;
        // Connect creates the archive at a path where there is none. The block then closes the
        // connection, so the copy starts from a file nobody holds open.
        ASSERT_TRUE(dm.Connect(source.file(dbName)));
    }
    // On Linux a backslash is an ordinary character: "..\\poza.txt" is one file name and no path,
    // and "teczka\\2015" is one folder. A restore that took the backslash for a separator would
    // put such files elsewhere.
    const QStringList names = {
        "{0A}.pd\nf", "{0B}.jp\tg", "{0C}.b\\c", "..\\poza.txt", "C:dysk.txt", ":dwukropek", "Ńóż.txt",
        "日本.txt", "a\rb", " spacja ", "-minus", "*?<>|\"", "teczka\\2015/plik.txt", "\x01\x1f.bin",
    };
    // Not QDir::filePath: it takes ":name" for a resource.
    const QString files = source.file("ZV_Files") + "/";
    QDir().mkpath(files + "teczka\\2015");
    // Each file contains its own name, so two files exchanged on the way would show up by their
    // contents.
    for (const QString& name : names)
        ASSERT_TRUE(testsupport::writeAll(files + name, name.toUtf8())) << name.toStdString();

    TempFolder out;
    const ArchiveBackup::Outcome made = ArchiveBackup::make(source.file(dbName), copyIn(out), JobControl{});
    ASSERT_EQ(made.status, ArchiveBackup::Outcome::Done) << made.message.toStdString();
    TempFolder restored;
    const ArchiveRestore::Outcome back = ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{});
    ASSERT_EQ(back.status, ArchiveRestore::Outcome::Done) << back.message.toStdString();
    // The database comes back under its own name and is not renamed to skrytn.skdb.
    EXPECT_EQ(back.databasePath, restored.file("Skrytnik/" + dbName));
    EXPECT_TRUE(back.databaseOpens);
    // The reading below covers the expected names; comparing the trees also shows anything extra
    // or renamed.
    EXPECT_EQ(treeOf(restored.file("Skrytnik/ZV_Files")), treeOf(source.file("ZV_Files")));
    for (const QString& name : names)
        EXPECT_EQ(testsupport::readAll(restored.file("Skrytnik/ZV_Files/" + name)), name.toUtf8()) << name.toStdString();
}

TEST(Backup, TheTrashGoesIntoTheCopyAndComesBackWithItsFiles)
{
    ArchiveWithFiles a;
    a.archive.state.setCurrentGroup(1);
    DA_Item deleted;
    deleted.name = QStringLiteral("Skan umowy");
    // The attachment lists a picture that is already in the files folder, so nothing has to be
    // attached first.
    P_DocFile scan;
    scan.Files.append({QStringLiteral("strona 1"), QStringLiteral("{A1}.jpg")});
    deleted.attachments().append(scan);
    ASSERT_EQ(a.archive.store->Save(deleted), SaveOutcome::Inserted);
    // From here the document exists in the trash alone, yet its picture must still go into the
    // copy for a later restore from the trash to work.
    ASSERT_TRUE(ArchiveTrash(*a.archive.store).moveDocument(Tables::kGeneral, deleted.id(), ArchiveTrash::newOperation()));

    TempFolder out;
    const ArchiveBackup::Outcome done = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();
    // The whole message is compared, since a missing file would be named after this sentence.
    EXPECT_EQ(done.message, QStringLiteral("Kopia została utworzona.")) << "no file of the trash is missing";
    TempFolder restored;
    const ArchiveRestore::Outcome back = ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{});
    ASSERT_EQ(back.status, ArchiveRestore::Outcome::Done) << back.message.toStdString();

    // State, connection and store are built anew from the restored path. The first archive is
    // still open, and nothing read below may come from it.
    ProgramState state;
    // Must come before the store is used: it points the state at the restored archive, and the
    // attachment folder used at the end is taken from there.
    Folders::adoptArchive(state, back.databasePath);
    state.setCurrentGroup(1);
    TBazaDM dm;
    ASSERT_TRUE(dm.Connect(back.databasePath));
    DA_Baza store(dm, state);
    ArchiveTrash trash(store);
    ASSERT_EQ(trash.items().size(), 1);
    ASSERT_TRUE(trash.restore(trash.items().first().id).ok);
    DA_Item back2;
    // The document comes back under the id it had before it was deleted.
    ASSERT_TRUE(store.LoadById(deleted.id(), back2));
    EXPECT_EQ(back2.name, QStringLiteral("Skan umowy"));
    EXPECT_EQ(testsupport::readAll(back2.attachments().at(0).FilePath(0, state.attachmentFolder)), a.stored.value("{A1}.jpg"));
}
