// Restoring a copy: the checks before any work, hostile and damaged copies, copies
// written the Windows way, and what a stopped restore leaves.
#include "BackupRig.h"
#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "backup/ZipNames.h"
#include "db/ArchiveDatabase.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace backuptest;
using testsupport::TempFolder;

namespace {

// A small real archive database file's bytes.
QByteArray archiveBytes()
{
    // The folder is removed when this function returns, so the bytes are read out and handed back
    // by value.
    TempFolder folder;
    {
        // The inner braces close the connection before the file is read, so the bytes are those of
        // a closed database.
        TBazaDM dm;
        dm.Connect(folder.file("a.skdb"));
    }
    return testsupport::readAll(folder.file("a.skdb"));
}

// The layout of every case: the copy and the chosen folder sit inside one outer folder,
// so that anything written outside the chosen folder shows up there.
struct Place
{
    TempFolder outer;
    // Both paths are derived from outer, which therefore has to be declared before them. The copy
    // is just a path here; each test writes its own file there.
    QString copy = outer.file("kopia.zip");
    QString chosen = outer.file("cel");
    Place() { QDir(outer.path()).mkpath("cel"); }
    QStringList outside() const
    {
        // Leaves out the copy, the chosen folder and what lies in it. The slash in "cel/" matters:
        // a neighbour named "cel2" is still reported.
        QStringList all;
        for (const QString& name : treeOf(outer.path()))
            if (name != "kopia.zip" && name != "cel" && !name.startsWith("cel/"))
                all << name;
        return all;
    }
};

} // namespace

TEST(Restore, RefusalsBeforeAnyWorkChangeNothing)
{
    Place p;
    ASSERT_TRUE(writeZip(p.copy, {{"skrytn.skdb", archiveBytes()}}));
    // A Skrytnik folder is already in the chosen one. It causes the last refusal, and its file
    // shows afterwards that none of the attempts touched it.
    QDir(p.chosen).mkpath("Skrytnik/ZV_Files");
    testsupport::writeAll(p.chosen + "/Skrytnik/skrytn.skdb", "moje");

    // The order of the checks matters too: the first two cases also point at the folder with
    // Skrytnik in it, yet they must be answered with the message about the copy.
    const struct
    {
        QString copy;
        QString folder;
        QString message;
    } cases[] = {
        {p.outer.file("brak.zip"), p.chosen, "Wskaż plik z kopią bazy danych!"},
        {QString(), p.chosen, "Wskaż plik z kopią bazy danych!"},
        {p.copy, p.outer.file("brak"), "Wskaż poprawny folder na odtworzone dane!"},
        {p.copy, p.chosen,
         "Folder o nazwie Skrytnik jest już w tym folderze\n[" + p.chosen +
             "]\n\nUsuń go lub wskaż inny folder gdzie mają być odtworzone dane!"},
    };
    for (const auto& c : cases) {
        const ArchiveRestore::Outcome r = ArchiveRestore::restore(c.copy, c.folder, JobControl{});
        EXPECT_EQ(r.status, ArchiveRestore::Outcome::Refused);
        EXPECT_EQ(r.message, c.message);
        // refusal gives the same text without starting a restore, so a caller can ask beforehand.
        EXPECT_EQ(ArchiveRestore::refusal(c.copy, c.folder), c.message);
    }
    EXPECT_EQ(treeOf(p.chosen), (QStringList{"Skrytnik", "Skrytnik/ZV_Files", "Skrytnik/skrytn.skdb"}));
    EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/skrytn.skdb"), "moje");
}

TEST(Restore, HostileAndDamagedCopiesAreRefusedWithNothingWritten)
{
    const QByteArray db = archiveBytes();
    const QByteArray payload = "niebezpieczna treść " + QByteArray(2000, 'z');
    // A good database entry comes first in each case, so the refusal must be due to the other
    // entry, and the database must not have been unpacked before that entry was looked at. From
    // cel/Skrytnik both "../zly.txt" and "ZV_Files/../../zly.txt" lead to cel/zly.txt. The link
    // leads to the same place: "../.." from ZV_Files is cel, and the next entry would be written
    // through it.
    const struct
    {
        const char* what;
        QList<RawEntry> entries;
        const char* named;    // the message names this entry
    } hostile[] = {
        {"parent folder", {{"skrytn.skdb", db}, {"../zly.txt", payload}}, "../zly.txt"},
        {"parent inside a path", {{"skrytn.skdb", db}, {"ZV_Files/../../zly.txt", payload}}, "ZV_Files/../../zly.txt"},
        {"backslash parent",
         {{"skrytn.skdb", db}, {"ZV_Files\\..\\..\\zly.txt", payload, false, false, false, true}},
         "ZV_Files\\..\\..\\zly.txt"},
        {"absolute path", {{"skrytn.skdb", db}, {"/tmp/zly.txt", payload}}, "/tmp/zly.txt"},
        {"drive letter", {{"skrytn.skdb", db}, {"C:\\zly.txt", payload, false, false, false, true}}, "C:\\zly.txt"},
        {"drive-relative", {{"skrytn.skdb", db}, {"C:zly.txt", payload, false, false, false, true}}, "C:zly.txt"},
        {"symbolic link", {{"skrytn.skdb", db}, {"ZV_Files/link", "../..", true}, {"ZV_Files/link/zly.txt", payload}},
         "ZV_Files/link"},
    };
    for (const auto& c : hostile) {
        Place p;
        ASSERT_TRUE(writeZip(p.copy, c.entries)) << c.what;
        const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
        EXPECT_EQ(r.status, ArchiveRestore::Outcome::Refused) << c.what;
        // The name is given as the copy has it, before any cleaning, so the user can find the
        // entry.
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.named))) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(treeOf(p.chosen), QStringList()) << c.what;
        // An empty chosen folder alone would not do, as a path leading upwards ends beside it or
        // above it.
        EXPECT_EQ(p.outside(), QStringList()) << c.what;
    }

    // A copy cut short and one whose stored data no longer matches its CRC.
    Place good;
    const QByteArray stored = "dane pliku " + QByteArray(5000, 'q');
    // The picture is put in without deflating, as the search below looks for its plain bytes in
    // the zip.
    ASSERT_TRUE(writeZip(good.copy, {{"skrytn.skdb", db}, {"ZV_Files/{A}.jpg", stored, false, false, true}}));
    const QByteArray whole = testsupport::readAll(good.copy);
    QByteArray flipped = whole;
    const qsizetype at = flipped.indexOf(stored);
    ASSERT_GT(at, 0);
    // The text before the filler is 11 bytes long, so byte 100 is a 'q' and really changes. Length
    // and zip directory stay the same; the checksum is what gives the damage away.
    flipped[at + 100] = 'X';
    // A zip is opened from the directory at its end, so cutting off 300 bytes is as fatal as
    // losing half. The last case has the signature of a first entry and nothing else of a zip.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"truncated", whole.left(whole.size() - 300)},
        {"half", whole.left(whole.size() / 2)},
        {"crc", flipped},
        {"not a zip", QByteArray("PK\x03\x04 to nie jest kopia")},
    };
    for (const auto& c : damaged) {
        Place p;
        testsupport::writeAll(p.copy, c.bytes);
        const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
        // Damage gives Failed, while the unacceptable names above give Refused; in both cases the
        // chosen folder stays empty.
        EXPECT_EQ(r.status, ArchiveRestore::Outcome::Failed) << c.what;
        EXPECT_TRUE(r.message.endsWith("Nic nie zostało odtworzone.")) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(treeOf(p.chosen), QStringList()) << c.what;
    }
}

// Qt reads a path starting with ':' as one of its resources; such names are still
// ordinary file names inside the restored folder, never in the working folder.
TEST(Restore, NamesStartingWithAColonStayInsideTheFolder)
{
    Place p;
    const QString previous = QDir::currentPath();
    // The working folder is moved to where outside() looks, so a name resolved against it would be
    // noticed.
    QDir::setCurrent(p.outer.path());
    ASSERT_TRUE(writeZip(p.copy, {{"skrytn.skdb", archiveBytes()}, {":notatka.txt", "notatka"},
                                  {":teczka/", ""}, {"ZV_Files/:skan.jpg", "obraz"}}));
    const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
    // The working folder belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(previous);
    EXPECT_EQ(r.status, ArchiveRestore::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(p.outside(), QStringList());
    EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/:notatka.txt"), "notatka");
    // An entry ending in a slash is a folder, and it is made even though no file lies in it.
    EXPECT_TRUE(QFileInfo(p.chosen + "/Skrytnik/:teczka").isDir());
    EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/ZV_Files/:skan.jpg"), "obraz");
}

TEST(Restore, CopyWithoutAWorkingDatabaseLeavesNoFolder)
{
    // The second database starts with the right 16 bytes, so only opening it reveals the damage.
    // The length is passed because the signature ends in a zero byte: without it QByteArray would
    // stop there and take 15.
    const struct
    {
        const char* what;
        QList<RawEntry> entries;
        const char* says;
    } cases[] = {
        {"no database", {{"ZV_Files/{A}.jpg", "x"}, {"grupy.ini", "[Grupy]"}}, "Kopia nie zawiera pliku bazy danych."},
        {"damaged database",
         {{"skrytn.skdb", QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\xff')}},
         "Odtworzona baza danych nie daje się otworzyć"},
    };
    for (const auto& c : cases) {
        Place p;
        ASSERT_TRUE(writeZip(p.copy, c.entries));
        const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
        EXPECT_EQ(r.status, ArchiveRestore::Outcome::Failed) << c.what;
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.says))) << c.what << ": " << r.message.toStdString();
        // Also holds when the fault is found by opening the unpacked database: the folder made for
        // it must be gone again.
        EXPECT_EQ(treeOf(p.chosen), QStringList()) << c.what;
    }
}

TEST(Restore, CopyOfTheWindowsEditionWithBackslashesAndCp852Names)
{
    Place p;
    const QByteArray db = archiveBytes();
    bool fits = false;
    // fits tells whether the name could be written in CP852 in full; if not, the entry below would
    // not test what it is meant to.
    const QByteArray oemName = zipnames::toCp852(QStringLiteral("ZV_Files\\Umowa łódź żółć.jpg"), &fits);
    ASSERT_TRUE(fits);
    const QByteArray utf8Name = QStringLiteral("ZV_Files/Ścieżka ąę.txt").toUtf8();
    // One copy mixes three kinds of names: CP852 with a backslash, plain ASCII with a backslash,
    // and UTF-8 marked by its flag with a slash. So the encoding has to be settled for each entry
    // and not once for the copy.
    ASSERT_TRUE(writeZip(p.copy, {{"skrytn.skdb", db},
                                  {oemName, "obraz", false, false, true, true},
                                  {"ZV_Files\\{B}.pdf", "pdf", false, false, false, true},
                                  {utf8Name, "tekst", false, true}}));

    const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
    ASSERT_EQ(r.status, ArchiveRestore::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(r.message, "Dane zostały odtworzone do folderu:\n\n" + p.chosen +
                             "/Skrytnik\n\nZ menu Plik wybierz funkcję Zmień bazę danych.");
    // The backslashes have become folder separators: the files lie in ZV_Files, with no backslash
    // left in their names.
    EXPECT_EQ(treeOf(p.chosen + "/Skrytnik"),
              (QStringList{"ZV_Files", "ZV_Files/Umowa łódź żółć.jpg", "ZV_Files/{B}.pdf", "ZV_Files/Ścieżka ąę.txt",
                           "skrytn.skdb"}));
    EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/ZV_Files/Umowa łódź żółć.jpg"), "obraz");
    // The first 16 bytes are the SQLite signature; that the rest is usable is shown by
    // databaseOpens.
    EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/skrytn.skdb").left(16), db.left(16));
    EXPECT_TRUE(r.databaseOpens);
    EXPECT_EQ(p.outside(), QStringList());
}

TEST(Restore, JetDatabaseOfAWindowsCopyIsRestoredButNotOfferedForOpening)
{
    Place p;
    // A Jet file under the usual database name, so the name does not tell what it is. Unlike the
    // damaged SQLite file above it counts as a successful restore, with databaseOpens telling the
    // caller not to open it.
    const QByteArray jet = testsupport::readAll(testsupport::dataFile("proto_dok.mdb"));
    // An empty result would mean the sample could not be read, and the test would then prove
    // nothing.
    ASSERT_FALSE(jet.isEmpty());
    ASSERT_TRUE(writeZip(p.copy, {{"skrytn.skdb", jet}, {"ZV_Files\\{A}.jpg", "obraz", false, false, false, true}}));
    const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
    ASSERT_EQ(r.status, ArchiveRestore::Outcome::Done) << r.message.toStdString();
    EXPECT_FALSE(r.databaseOpens);
    // The file is handed back unchanged, with no attempt to convert it.
    EXPECT_EQ(testsupport::readAll(r.databasePath), jet);
}

TEST(Restore, OurOwnCopiesWriteNamesTheWindowsWay)
{
    testsupport::TestArchive archive;
    QDir files(archive.state.attachmentFolder);
    testsupport::writeAll(files.filePath("Umowa łódź.txt"), "a");
    testsupport::writeAll(files.filePath("日本.txt"), "b");   // no CP852 code: flagged UTF-8
    TempFolder out;
    ASSERT_EQ(ArchiveBackup::make(archive.path, out.file("k.zip"), JobControl{}).status, ArchiveBackup::Outcome::Done);
    // The names are kept as raw bytes, because decoding them would hide which encoding was
    // written.
    QList<QByteArray> names;
    for (const ZipEntryInfo& e : readZip(out.file("k.zip")))
        names << e.name;
    bool fits = false;
    // The Polish letters have CP852 codes, so the name is expected in that encoding and not in
    // UTF-8.
    EXPECT_TRUE(names.contains(zipnames::toCp852("ZV_Files/Umowa łódź.txt", &fits)));
    EXPECT_TRUE(names.contains(QStringLiteral("ZV_Files/日本.txt").toUtf8()));

    TempFolder restored;
    ASSERT_EQ(ArchiveRestore::restore(out.file("k.zip"), restored.path(), JobControl{}).status,
              ArchiveRestore::Outcome::Done);
    EXPECT_EQ(treeOf(restored.file("Skrytnik/ZV_Files")), (QStringList{"Umowa łódź.txt", "日本.txt"}));
}

TEST(Restore, StoppedRestoreLeavesNothing)
{
    Place p;
    // Two pictures of 2000000 bytes of noise give the restore enough work to be stopped in the
    // middle of it.
    ASSERT_TRUE(writeZip(p.copy, {{"skrytn.skdb", archiveBytes()},
                                  {"ZV_Files/{A}.jpg", noise(2000000, 3), false, false, true},
                                  {"ZV_Files/{B}.jpg", noise(2000000, 4), false, false, true}}));
    StopAt stop(50);
    const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, stop.control);
    EXPECT_EQ(r.status, ArchiveRestore::Outcome::Stopped);
    EXPECT_EQ(r.message, "Operacja została przerwana przez użytkownika!");
    // The chosen folder itself stays, as it was there before; what must be gone is the Skrytnik
    // folder with whatever had been unpacked.
    EXPECT_EQ(treeOf(p.chosen), QStringList());
}

// Info-ZIP's `zip` on Linux writes UTF-8 names without the flag that marks them; such a
// copy restores with its Polish names. Names that do not read as UTF-8 stay CP852.
TEST(Restore, CopyMadeWithZipRestoresUtf8NamesWithoutTheirFlag)
{
    TempFolder source;
    testsupport::writeAll(source.file("skrytn.skdb"), archiveBytes());
    const QStringList names = {"Umowa łódź żółć.pdf", "ŚWIADECTWO Ń.txt", "{0A}.jpg", "日本.txt"};
    QDir(source.path()).mkpath("ZV_Files");
    for (const QString& name : names)
        testsupport::writeAll(source.file("ZV_Files/" + name), name.toUtf8());
    Place p;
    QProcess zip;
    // Run from inside the source folder, so the names in the zip begin with "ZV_Files/" and carry
    // no path of the temporary folder.
    zip.setWorkingDirectory(source.path());
    zip.start("zip", {"-q", "-r", p.copy, "skrytn.skdb", "ZV_Files"});
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    // No entry carries the UTF-8 flag (general purpose bit 11 of each central header).
    const QByteArray bytes = testsupport::readAll(p.copy);
    // Confirms what the test rests on: with the flag set, the names would need no guessing. In a
    // central header the flags are the two bytes at offset 8, low byte first, so bit 11 is bit 3
    // of the byte at offset 9, hence 0x08. The search goes on 4 bytes later, past the signature
    // just found.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
        ASSERT_EQ(quint8(bytes.at(at + 9)) & 0x08, 0);

    const ArchiveRestore::Outcome r = ArchiveRestore::restore(p.copy, p.chosen, JobControl{});
    ASSERT_EQ(r.status, ArchiveRestore::Outcome::Done) << r.message.toStdString();
    for (const QString& name : names)
        EXPECT_EQ(testsupport::readAll(p.chosen + "/Skrytnik/ZV_Files/" + name), name.toUtf8()) << name.toStdString();
    // The same number of files as names, so none was written a second time under another spelling.
    EXPECT_EQ(treeOf(p.chosen + "/Skrytnik/ZV_Files").size(), names.size());
}

TEST(Restore, UnflaggedNamesReadAsUtf8OnlyWhenTheyAreUtf8)
{
    bool fits = false;
    // CP852 text with Polish letters rarely happens to be valid UTF-8, which is what makes the
    // guess work. In "Umowa łódź" the ł is 0x88, a continuation byte with no lead byte before it.
    // In "Gdańsk" the ń is 0xE4, which would need two continuation bytes, but an 's' follows. Both
    // are therefore read as CP852.
    const struct
    {
        QByteArray raw;
        const char* name;
    } cases[] = {
        {"ZV_Files/{0A}.jpg", "ZV_Files/{0A}.jpg"},
        {QStringLiteral("Umowa łódź").toUtf8(), "Umowa łódź"},
        {zipnames::toCp852(QStringLiteral("Umowa łódź"), &fits), "Umowa łódź"},
        {zipnames::toCp852(QStringLiteral("Gdańsk ó"), &fits), "Gdańsk ó"},
        {"\xC0\xAF", "└»"},              // overlong '/' is no UTF-8: CP852
        {"\xED\xA0\x80", "ÝáÇ"},         // a surrogate is no UTF-8 either
        {"\xF4\x90\x80\x80", "˘ÉÇÇ"},    // past U+10FFFF
        {"\xE2\x82", "Ôé"},              // cut short
    };
    // The second argument says that the entry carries no UTF-8 flag. On failure the raw name is
    // printed in hex, as its bytes need not be printable.
    for (const auto& c : cases)
        EXPECT_EQ(zipnames::decode(c.raw, false), QString::fromUtf8(c.name)) << c.raw.toHex().toStdString();
}
