/*
 * Drives import-mirovex and convert-jet through runCli and compares the printed text and exit code
 * with the files and rows they leave behind. The first command adds to an existing archive, so its
 * results are read through the TestArchive's query and state; the second writes a new archive into
 * the folder given with --to. Both work on fixtures copied into a temporary folder, where a
 * damaged database can take the place of the whole one.
 */
#include "JetFixture.h"
#include "TestArchive.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using testsupport::runCli;

TEST(JetCli, ImportMirovexPrintsTheSummaryAndRefusesLikeTheWindow)
{
    testsupport::TestArchive a;
    testsupport::TempFolder data;
    jettest::copyFixture("mirovex", data.file("mx"));
    const QString file = data.file("mx/dokumenty.mvx");
    // Each case breaks one rule: the same attribute 2 for binders and folders, no --binder, a file
    // that does not exist, a group of the wrong kind, and binder 7 outside 0 to 4.
    struct Case { QStringList args; const char* says; } refused[] = {
        {{"--group", "1", "--binder", "2", "--folder", "2", file},
         "Segregatory i teczki nie mogą być tworzone na podstawie tego samego atrybutu!"},
        {{"--group", "1", "--folder", "2", file}, "Wybierz w jaki sposób mają być tworzone segregatory!"},
        {{"--group", "1", "--binder", "0", "--folder", "0", data.file("brak.mvx")},
         "Brak na dysku wskazanego pliku z bazą danych:"},
        {{"--group", "6", "--binder", "0", "--folder", "0", file}, "not a general group"},
        {{"--group", "1", "--binder", "7", "--folder", "0", file}, "0 to 4"},
    };
    for (const auto& c : refused) {
        QByteArray out, err;
        EXPECT_NE(runCli(QStringList{"--archive", a.path, "import-mirovex"} + c.args, &out, &err), 0);
        EXPECT_TRUE(QString::fromUtf8(err).contains(QString::fromUtf8(c.says))) << err.toStdString();
        // Refusals go to the error stream only, so standard output stays empty.
        EXPECT_TRUE(out.isEmpty());
    }
    QByteArray out, err;
    // Binder 3 and folder 1 differ and both lie within 0 to 4, so this run passes the checks that
    // refused the cases above.
    ASSERT_EQ(runCli({"--archive", a.path, "import-mirovex", "--group", "2", "--binder", "3", "--folder", "1",
                      "--separate", file},
                     &out, &err),
              0)
        << err.toStdString();
    // The whole text is compared, so order and wording count too. The skipped file and the missing
    // file do not cost a document: 8 are found and 8 stored.
    EXPECT_EQ(QString::fromUtf8(out), "Import został zakończony.\nWszystkich dokumentów: 8\n"
                                      "Wstawiono do bazy dokumentów: 8\nPominięte pliki o niedozwolonej nazwie: 1\n"
                                      "Brakujące pliki w folderze MX_Files: 1\n");
    QSqlQuery q = a.dm.newQuery();
    q.exec("select count(*) from DK_ITEMS where Grupa=2");
    // A query stands before its first row after exec, so next has to come before value.
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 8);
    EXPECT_TRUE(testsupport::readAll(a.state.binderFile).contains("Kowalski Jan"));
    // QDir::Files leaves out subfolders, so this counts only files lying directly in the
    // attachment folder.
    EXPECT_EQ(QDir(a.state.attachmentFolder).entryList(QDir::Files).size(), 5);
}

TEST(JetCli, ConvertJetPrintsTheNewArchiveAndTheCounts)
{
    testsupport::TempFolder dir;
    jettest::copyFixture("windows-archive/current", dir.file("dane"));
    QByteArray out, err;
    ASSERT_EQ(runCli({"convert-jet", dir.file("dane/skrytn.skdb"), "--to", dir.file("nowe")}, &out, &err), 0)
        << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    // The test stops here if output is short, since lines[0] is read next; further lines are
    // allowed.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], dir.file("nowe/skrytn.skdb"));
    // On a string list, contains compares whole entries, so a line reading "missing files: 12"
    // would not match.
    EXPECT_TRUE(lines.contains("missing files: 1"));
    EXPECT_TRUE(lines.contains("general documents: 4"));
    // A second run into the same folder is refused and changes nothing.
    const QByteArray archive = testsupport::readAll(dir.file("nowe/skrytn.skdb"));
    // Source and target are the same as in the first run, so only the archive already standing
    // there makes the difference.
    EXPECT_NE(runCli({"convert-jet", dir.file("dane/skrytn.skdb"), "--to", dir.file("nowe")}, &out, &err), 0);
    EXPECT_EQ(testsupport::readAll(dir.file("nowe/skrytn.skdb")), archive);
    EXPECT_NE(runCli({"convert-jet", dir.file("dane/ZV_Files")}, &out, &err), 0);
}

// Damaged Jet files: both verbs store the rows they could read, print the counts, name
// each table with both counts in a line and exit 1; the Jet file is never written.
TEST(JetCli, DamagedJetFilesExitOneWithTheCounts)
{
    testsupport::TestArchive a;
    testsupport::TempFolder dir;
    jettest::copyFixture("mirovex", dir.file("mx"));
    // Only the database is swapped; the files around it stay from the whole fixture, so the
    // shortfall comes from the database alone.
    QFile::remove(dir.file("mx/dokumenty.mvx"));
    jettest::copyFixture("damaged/dokumenty_items.mvx", dir.file("mx/dokumenty.mvx"));
    jettest::copyFixture("windows-archive/current", dir.file("dane"));
    QFile::remove(dir.file("dane/skrytn.skdb"));
    jettest::copyFixture("damaged/skrytn_zv_items.skdb", dir.file("dane/skrytn.skdb"));
    // The first case loses 2 of 8 rows and stores 6. The second loses both ZV_ITEMS rows yet still
    // converts 4 general documents, so damage in one table does not hold back the other.
    struct Case { QString jet; QStringList args; const char* out; const char* err; } cases[] = {
        {dir.file("mx/dokumenty.mvx"),
         {"--archive", a.path, "import-mirovex", "--group", "2", "--binder", "0", "--folder", "0",
          dir.file("mx/dokumenty.mvx")},
         "Wstawiono do bazy dokumentów: 6\n", "the Jet file is damaged: DOK_ITEMS 6 of 8 rows read"},
        {dir.file("dane/skrytn.skdb"), {"convert-jet", dir.file("dane/skrytn.skdb"), "--to", dir.file("nowe")},
         "customs documents: 0\ngeneral documents: 4\n", "the Jet file is damaged: ZV_ITEMS 0 of 2 rows read"},
    };
    for (const auto& c : cases) {
        // Taken just before the run, so that the comparison after it shows the command left the
        // source unchanged byte for byte.
        const QByteArray before = testsupport::readAll(c.jet);
        QByteArray out, err;
        EXPECT_EQ(runCli(c.args, &out, &err), 1) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(out).contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(err).contains(QString::fromUtf8(c.err))) << err.toStdString();
        EXPECT_EQ(testsupport::readAll(c.jet), before);
    }
    EXPECT_TRUE(QFileInfo::exists(dir.file("nowe/skrytn.skdb"))) << "the rows read are kept";
    QSqlQuery q = a.dm.newQuery();
    q.exec("select count(*) from DK_ITEMS where Grupa=2");
    q.next();
    // The rows in group 2 must agree with the 6 the command printed, although it exited with 1.
    EXPECT_EQ(q.value(0).toInt(), 6);
}
