/*
 * Runs the import-xml command through runCli and checks its printed lines and exit code against
 * what is left in the archive and on disk. Each test builds its own ImportFixture, puts the input
 * files in place, runs the command on the fixture's archive path and reads the result back through
 * the same fixture. The tests cover a batch that goes on after a failure, the group option, and a
 * batch that stops.
 */
#include "ImportFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using importtest::ImportFixture;
using testsupport::runCli;

namespace {

// The output ends with a newline, which would give an empty last part; skipping empty parts makes
// the size equal the number of lines with text.
QStringList linesOf(const QByteArray& out)
{
    return QString::fromUtf8(out).split(QChar('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Files are imported in the order given; each gets one line: the document's
// identifier or what went wrong. Any file not imported makes the exit code non-zero.
TEST(ImportCli, ImportsInOrderAndReportsEachFile)
{
    ImportFixture f;
    const QString release = f.stage("ie529_zwolnienie.xml");
    // Well-formed XML, so this file fails on its content and not in parsing. It stands in the
    // middle so that the third file shows the batch going on after such a failure.
    const QString foreign = f.write("faktura.xml", "<?xml version=\"1.0\"?><Faktura/>");
    const QString declaration = f.stage("ie515_wywoz.xml");
    QByteArray out, err;
    const int rc = runCli({"--archive", f.archive.path, "import-xml", release, foreign, declaration}, &out, &err);
    EXPECT_EQ(rc, 1) << err.toStdString();

    const QStringList lines = linesOf(out);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[1], "Błąd podczas wczytywania danych z pliku: " + foreign);
    EXPECT_EQ(lines[0], lines[2]) << "the declaration updates the document the release made";
    const DA_Item d = f.byOwnNumber("EX/2015/0101");
    EXPECT_EQ(d.id(), lines[0]);
    EXPECT_EQ(d.documentNumber, "15PL44302E0012345");
    EXPECT_EQ(d.clearance, "EKSPORT");
    // No --group was given, so 6 is the group the import chose by itself.
    EXPECT_EQ(f.groupOf(d.id()), 6);
    EXPECT_EQ(f.count(), 1);
    // An imported file is found at its loaded path, while the refused one stays where it was.
    EXPECT_TRUE(QFileInfo::exists(f.loaded("ie515_wywoz.xml")));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

TEST(ImportCli, GroupOptionAndCleanRun)
{
    ImportFixture f;
    f.archive.store->groups.items().append(DA_Grupa{7, 1, int(GroupType::Customs), "Celne - oddział Gdynia"});
    // The command is given only the archive path, so the new group is written to the group file
    // before the first run.
    ASSERT_TRUE(f.archive.store->groups.write(f.archive.state.groupFile));
    const QString path = f.stage("sad_t2l.xml");

    QByteArray out, err;
    // Group 2 is refused for its kind. Both refusals must leave the archive empty and the file in
    // place, because the run with group 7 imports the same path.
    EXPECT_NE(runCli({"--archive", f.archive.path, "import-xml", "--group", "2", path}, &out, &err), 0);
    EXPECT_TRUE(err.contains("not a customs group")) << err.toStdString();
    EXPECT_NE(runCli({"--archive", f.archive.path, "import-xml", "--group", "9", path}, &out, &err), 0);
    EXPECT_EQ(f.count(), 0);
    EXPECT_TRUE(QFileInfo::exists(path));

    ASSERT_EQ(runCli({"--archive", f.archive.path, "import-xml", "--group", "7", path}, &out, &err), 0)
        << err.toStdString();
    const QStringList lines = linesOf(out);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(f.groupOf(lines[0]), 7);
    EXPECT_TRUE(QFileInfo::exists(f.loaded("sad_t2l.xml")));
}

TEST(ImportCli, StoppedBatchAndMissingArchive)
{
    ImportFixture f;
    const QString broken = f.stage("uszkodzony.xml");
    const QString good = f.stage("clne_przyjecie.xml");
    QByteArray out, err;
    // Unlike a file with foreign content, one that cannot be parsed stops the batch: the good file
    // still gets a line but is neither imported nor moved.
    EXPECT_EQ(runCli({"--archive", f.archive.path, "import-xml", broken, good}, &out, &err), 1);
    const QStringList lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Plik nie jest poprawnym dokumentem XML: " + broken)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(good));
    EXPECT_EQ(f.count(), 0);
    EXPECT_TRUE(QFileInfo::exists(good));

    const QString missing = f.in.file("brak.skdb");
    EXPECT_NE(runCli({"--archive", missing, "import-xml", good}, &out, &err), 0);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a missing archive is not created";
    EXPECT_NE(runCli({"import-xml", good}, &out, &err), 0);
}
