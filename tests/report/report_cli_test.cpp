/*
 * Runs the program's report command as a child process on a small archive and checks what comes
 * back: the exit code, the path on standard output, the error line and the PDF itself. The fixture
 * saves the same three documents before each test, and its helper puts the archive and the group
 * in front of the arguments a test gives. Successful runs are judged by opening the PDF and
 * comparing its text, page count and positions with expected values. Failing runs must leave the
 * target as it was, either absent or with its old content.
 */
#include "ReportRig.h"
#include "config/AmountReading.h"
#include "config/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

using namespace reporttest;
using testsupport::runCli;

namespace {

struct ReportCli : ::testing::Test
{
    Rig rig;

    void SetUp() override
    {
        rig.save(QStringLiteral("Alfa"), QStringLiteral("100"), QStringLiteral("Auto"), QStringLiteral("Polisy"));
        rig.save(QStringLiteral("Beta spółka"), QStringLiteral("20,5"), QStringLiteral("Auto"), QStringLiteral("Umowy"));
        // Gamma lies in another binder than the first two, so a filter on Auto leaves 100 + 20,5 =
        // 120,5, while a search for the letter a still finds all three names.
        rig.save(QStringLiteral("Gamma"), QStringLiteral("3"), QStringLiteral("Dom"));
    }
    // Returns the program's exit code. Group 1 and the rig's archive are fixed here, so a check of
    // a missing --group or a missing archive has to call runCli itself.
    int cli(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", rig.archive.path, "report", "--group", "1"} + args, out, err);
    }
    QString file(const QString& name) const { return rig.archive.folder.file(name); }
};

QString settingsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("varnhold/skrytnik/sk.ini"));
}

} // namespace

TEST_F(ReportCli, ListReportWithFilterSortColumnsAndLandscape)
{
    const QString target = file(QStringLiteral("lista.pdf"));
    QByteArray out, err;
    // In descending order by number, Alfa's 100 would come before Beta's 20,5; the text expected
    // below has Beta first, which is the names in reverse.
    ASSERT_EQ(cli({"--type", "list", "--landscape", "--out", target, "--kind", "1000", "--binder", "Auto", "--value",
                   "*", "--sort", "1001", "--desc", "--columns", "-1,1001,1008"},
                  &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), target);
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    // A4 measures 595 x 842 points upright, so landscape swaps the two.
    EXPECT_EQ(probe::pageSize(*doc, 0), QSizeF(842, 595));
    // The total in the locale the program runs in, as the window's summary writes it.
    EXPECT_EQ(text(*doc, 0), QStringLiteral("Zakres raportu: Segregator: Auto LP Nazwa Wartość 1 Beta spółka 20,5 "
                                            "2 Alfa 100 ") +
                                 Amounts::formatTotal(120.5, QLocale::system()) + QChar(' ') + footer(1));
}

TEST_F(ReportCli, DetailsReportIntoTheTemporaryFolderWithTheUserSettings)
{
    Settings settings;
    settings.reportHeader = QStringLiteral("Kancelaria Nowak");
    settings.reportMargins = 1;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath()).absolutePath()));
    ASSERT_TRUE(settings.write(settingsPath()));
    QByteArray out, err;
    const int rc = cli({"--type", "details", "--search", "a"}, &out, &err);
    // Removed before the exit code is asserted: a failed ASSERT leaves the test at once, and the
    // file would then change the reports of later tests.
    QFile::remove(settingsPath());
    ASSERT_EQ(rc, 0) << err.toStdString();
    // The run's own folder inside the archive's "Temp".
    const QString expected = QString::fromUtf8(out).trimmed();
    EXPECT_EQ(QFileInfo(expected).fileName(), QStringLiteral("lista dokumentów.pdf"));
    EXPECT_TRUE(expected.startsWith(QDir(rig.archive.folder.path()).filePath(QStringLiteral("Temp/skrytnik-"))))
        << expected.toStdString();
    auto doc = probe::open(expected);
    ASSERT_TRUE(doc);
    // All three names contain the searched letter, and the details report gives each document a
    // page of its own.
    ASSERT_EQ(doc->numPages(), 3);
    // Without --sort the list keeps the query's order, newest first.
    const QStringList titles = {"Gamma", "Beta spółka", "Alfa"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(text(*doc, i).startsWith(QStringLiteral("Kancelaria Nowak ") + titles[i])) << i;
        // The box is looked up by the first word of the title, Beta for "Beta spółka". Its left
        // edge shows that the saved margin setting reached the page.
        EXPECT_NEAR(boxOf(*doc, i, titles[i].section(' ', 0, 0)).left(), cm(2.0), 0.8);
    }
}

TEST_F(ReportCli, EmptyListStillWritesAFramedPage)
{
    const QString target = file(QStringLiteral("pusty.pdf"));
    QByteArray err;
    ASSERT_EQ(cli({"--type", "list", "--search", "nieistniejące", "--out", target}, nullptr, &err), 0)
        << err.toStdString();
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->numPages(), 1);
    EXPECT_EQ(text(*doc, 0), footer(1));
}

TEST_F(ReportCli, ErrorsSayWhatIsWrongAndWriteNothing)
{
    const QString target = file(QStringLiteral("wynik.pdf"));
    struct Case
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--out", target}, "--type details|list is required"},
        {{"--type", "tabela", "--out", target}, "no such report type: tabela"},
        {{"--type", "details", "--landscape", "--out", target}, "always upright"},
        {{"--type", "list", "--columns", "1001,7", "--out", target}, "no such column for this group: 7"},
        {{"--type", "list", "--sort", "abc", "--out", target}, "no such sort column"},
        {{"--type", "list", "--kind", "9", "--out", target}, "no such filter kind: 9"},
        {{"--type", "list", "--out", target, "zbędny"}, "unexpected argument: zbędny"},
        {{"--type", "list", "--out", file("brak/x.pdf")}, "no such folder"},
        {{"--type", "list", "--out", rig.archive.folder.path()}, "is a folder"},
    };
    for (const Case& c : cases) {
        QByteArray out, err;
        EXPECT_NE(cli(c.args, &out, &err), 0) << c.message;
        // Dropping empty parts removes the piece after the final newline, so a one-line message
        // gives a list of one and a second message would fail the next check.
        const QStringList lines = QString::fromUtf8(err).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.message))) << lines.first().toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
    }
    QByteArray err;
    EXPECT_NE(runCli({"--archive", rig.archive.path, "report", "--type", "list"}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("--group N is required"));
    EXPECT_NE(runCli({"--archive", file("brak.skdb"), "report", "--group", "1", "--type", "list"}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("no such archive"));
    // The iterator finds nothing when Temp does not exist either, so both an absent and an empty
    // folder pass.
    QDirIterator made(rig.archive.folder.path() + "/Temp", {QStringLiteral("*.pdf")}, QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(made.hasNext()) << "no report under Temp";
}

TEST_F(ReportCli, AFailedWriteLeavesTheOldTargetWhole)
{
    const QString target = file(QStringLiteral("raport.pdf"));
    ASSERT_TRUE(testsupport::writeAll(target, "poprzedni raport"));
    QByteArray out, err;
    // Declared outside the block so that the exit code outlives the limit object, which is gone
    // before the checks start.
    int rc = 0;
    {
        // The limit passes to the child process: its write fails as on a full disk.
        testsupport::FileSizeLimit limit(3000);
        rc = cli({"--type", "details", "--out", target}, &out, &err);
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(QString::fromUtf8(err).count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(testsupport::readAll(target), QByteArray("poprzedni raport"));
    // The wildcards and the Hidden flag would also show a half-written neighbour whose name
    // contains raport.pdf, so this proves that nothing but the old file remains.
    EXPECT_EQ(QDir(rig.archive.folder.path()).entryList({"*raport.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"raport.pdf"});
}
