#include "CliArchiveRig.h"
#include "TestArchive.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

using testsupport::CliArchiveBase;

struct CliArchiveFileOnly : ::testing::Test, CliArchiveBase
{
    void SetUp() override { ASSERT_EQ(cli({"init"}), 0); }
};

struct CliArchiveFixture : testsupport::CliArchiveOnBothBackends {};
INSTANTIATE_FOR_BOTH_BACKENDS(CliArchiveFixture);

} // namespace

TEST_P(CliArchiveFixture, InitWritesDictionariesAndGroupsShowDefaults)
{
    EXPECT_TRUE(QFile::exists(dir.file("grupy.ini")));
    EXPECT_TRUE(QFile::exists(dir.file("segregatory.ini")));
    QByteArray out;
    ASSERT_EQ(cli({"groups"}, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.last(), QStringLiteral("6\t2\t1\tCelne"));
    EXPECT_EQ(cli({"init"}), 0) << "init on an archive is harmless";
}

TEST_P(CliArchiveFixture, AddEditShowByCodeAndColumnName)
{
    const QString id = add(1, {"1001=Umowa najmu", "Numer=12/2015", "UWAGI=linia 1\nlinia 2", "wartosc=1 200,50"});
    ASSERT_EQ(id.size(), 38);
    ASSERT_EQ(cli({"edit", id, "--group", "1", "--set", "1006=Łódzka Spółka"}), 0);
    const QJsonObject doc = show(id, 1);
    EXPECT_EQ(doc["ID"].toString(), id);
    EXPECT_EQ(doc["group"].toInt(), 1);
    EXPECT_EQ(doc["1001"].toString(), "Umowa najmu");
    EXPECT_EQ(doc["1000"].toString(), "12/2015");
    EXPECT_EQ(doc["1020"].toString(), "linia 1\nlinia 2");
    EXPECT_EQ(doc["1008"].toString(), "1 200,50");
    EXPECT_EQ(doc["1006"].toString(), QStringLiteral("Łódzka Spółka"));
    EXPECT_TRUE(doc["attachments"].toArray().isEmpty());

    const QString customs = add(6, {"1=W/2015/7", "5=2015-02-30", "6=2015-03-01", "UWAGI=uwagi celne"});
    const QJsonObject c = show(customs, 6);
    EXPECT_EQ(c["1"].toString(), "W/2015/7");
    EXPECT_EQ(c["5"].toString(), "") << "an impossible date is stored empty";
    EXPECT_EQ(c["6"].toString(), "2015-03-01");
    EXPECT_EQ(c["UWAGI"].toString(), "uwagi celne");
}

TEST_P(CliArchiveFixture, AttachCopiesFilesAndDeleteKeepsThemInTheTrash)
{
    const QString id = add(2, {"1001=Polisa"});
    testsupport::writeAll(dir.file("skan.jpg"), "jpeg bytes");
    testsupport::writeAll(dir.file("polisa.pdf"), "pdf bytes");
    ASSERT_EQ(cli({"attach", id, "--group", "2", "--code", "Polisa OC", "--number", "P/1", dir.file("skan.jpg"),
                   dir.file("polisa.pdf")}), 0);
    const QJsonArray atts = show(id, 2)["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    const QJsonArray files = atts[0].toObject()["files"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject()["name"].toString(), "skan");
    const QString stored = dir.file("ZV_Files/" + files[1].toObject()["stored"].toString());
    EXPECT_EQ(testsupport::readAll(stored), "pdf bytes");

    // A delete moves it into the trash: the files stay until the trash lets them go.
    ASSERT_EQ(cli({"delete", id, "--group", "2"}), 0);
    EXPECT_NE(cli({"show", id, "--group", "2"}), 0);
    EXPECT_EQ(testsupport::readAll(stored), "pdf bytes");
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_TRUE(QDir(dir.file("ZV_Files")).isEmpty());
}

TEST_P(CliArchiveFixture, ListFormatsFiltersAndSort)
{
    add(1, {"1001=Beta", "1002=Auto", "1003=OC", "1008=10"});
    add(1, {"1001=alfa, spółka", "1002=Auto", "1008=-5"});
    add(1, {"1001=Gamma \"G\"", "1008=1 000,00"});
    add(2, {"1001=obca grupa"});
    QByteArray out;
    ASSERT_EQ(cli({"list", "--group", "1", "--columns", "1001,1008", "--sort", "1008"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out),
              QStringLiteral("Nazwa\tWartość\nalfa, spółka\t-5\nBeta\t10\nGamma \"G\"\t1 000,00\n"));
    ASSERT_EQ(cli({"list", "--group", "1", "--columns", "1001", "--sort", "1001", "--desc"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("Nazwa\nGamma \"G\"\nBeta\nalfa, spółka\n"));
    ASSERT_EQ(cli({"list", "--group", "1", "--columns", "1001", "--kind", "1000", "--binder", "Auto", "--value", "*"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("Nazwa\nBeta\n"));
    ASSERT_EQ(cli({"list", "--group", "1", "--columns", "1001", "--search", "SPÓŁ"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("Nazwa\nalfa, spółka\n"));

    ASSERT_EQ(cli({"list", "--group", "1", "--columns", "-1,1001,100", "--sort", "1001", "--format", "csv"}, &out), 0);
    EXPECT_EQ(out, QByteArray("\xEF\xBB\xBF") +
                       QStringLiteral("LP,Nazwa,Załączniki\r\n1,\"alfa, spółka\",0\r\n2,Beta,0\r\n3,\"Gamma \"\"G\"\"\",0\r\n").toUtf8());

    ASSERT_EQ(cli({"list", "--group", "1", "--format", "json"}, &out), 0);
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject()["1001"].toString(), "Gamma \"G\"") << "without --sort: newest first";
    EXPECT_FALSE(rows[0].toObject().contains("-1")) << "LP only when asked";
    EXPECT_EQ(rows[0].toObject()["ID"].toString().size(), 38);
}

TEST_F(CliArchiveFileOnly, ErrorsChangeNothing)
{
    const QString id = add(1, {"1001=Dokument"});
    const QByteArray before = testsupport::readAll(archive);
    testsupport::writeAll(dir.file("jet.mdb"), testsupport::readAll(testsupport::dataFile("proto_dok.mdb")));
    struct Case { QStringList args; const char* says; } cases[] = {
        {{"list", "--group", "9"}, "no such group"},
        {{"list"}, "--group"},
        {{"add", "--group", "1", "--set", "9999=x"}, "no such field"},
        {{"add", "--group", "1", "--set", "NumerWlasny=x"}, "no such field"},
        {{"edit", "{00000000-0000-0000-0000-000000000000}", "--group", "1", "--set", "1001=x"}, "no document"},
        {{"edit", id, "--group", "2", "--set", "1001=x"}, "no document"},
        {{"attach", id, "--group", "1", dir.file("missing.pdf")}, "no such file"},
        {{"list", "--group", "1", "--sort", "5"}, "sort column"},
        {{"list", "--group", "1", "--format", "xml"}, "format"},
        {{"frobnicate"}, "unknown verb"},
    };
    for (const auto& c : cases) {
        QByteArray out, err;
        EXPECT_NE(cli(c.args, &out, &err), 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << "one clear line: " << err.toStdString();
    }
    EXPECT_EQ(testsupport::readAll(archive), before);
    QByteArray err;
    EXPECT_NE(runCli({"--archive", dir.file("jet.mdb"), "list", "--group", "1"}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("Jet"));
    EXPECT_NE(runCli({"--archive", dir.file("nope.skdb"), "groups"}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("no such archive"));
    EXPECT_FALSE(QFile::exists(dir.file("nope.skdb")));
}
