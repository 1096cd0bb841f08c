// The attachment verbs of the command line over a real archive and real files.
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <poppler-qt6.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

struct AttachmentCli : ::testing::Test
{
    TempFolder dir;
    TempFolder source;
    QString archive = dir.file("skrytn.skdb");
    QString id;
    QString jpg, txt;

    int cli(QStringList args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
    QJsonArray files(int attachment)
    {
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", "1"}, &out), 0);
        return QJsonDocument::fromJson(out).object()["attachments"].toArray().at(attachment - 1).toObject()["files"].toArray();
    }
    QStringList stored() const { return QDir(dir.file("ZV_Files")).entryList(QDir::Files); }

    void SetUp() override
    {
        ASSERT_EQ(cli({"init"}), 0);
        QByteArray out;
        ASSERT_EQ(cli({"add", "--group", "1", "--set", "Nazwa=Umowa"}, &out), 0);
        id = QString::fromUtf8(out).trimmed();
        jpg = source.file("strona.jpg");
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(jpg));
        txt = source.file("opis.txt");
        ASSERT_TRUE(testsupport::writeAll(txt, "opis"));
        ASSERT_EQ(cli({"attach", id, "--group", "1", "--code", "A", txt}), 0);
    }
};

} // namespace

TEST_F(AttachmentCli, AddMergeExportAndRemoveFiles)
{
    ASSERT_EQ(cli({"add-files", id, "--group", "1", "--attachment", "1", jpg, jpg}), 0);
    EXPECT_EQ(files(1).size(), 3);

    QByteArray out;
    ASSERT_EQ(cli({"merge-files", id, "--group", "1", "--attachment", "1", "--files", "2,3"}, &out), 0);
    EXPECT_EQ(out.trimmed(), "4");
    EXPECT_EQ(files(1).at(3).toObject()["name"].toString(), "strona");

    const QString exported = source.file("wynik.pdf");
    ASSERT_EQ(cli({"export-file", id, "--group", "1", "--attachment", "1", "--file", "4", "--out", exported}), 0);
    auto pdf = Poppler::Document::load(exported);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2);

    ASSERT_EQ(cli({"remove-file", id, "--group", "1", "--attachment", "1", "--file", "4"}), 0);
    EXPECT_EQ(files(1).size(), 3);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(AttachmentCli, ErrorsPrintOneLineAndChangeNothing)
{
    const QStringList before = stored();
    struct Case { QStringList args; const char* message; };
    const QList<Case> cases = {
        {{"add-files", id, "--group", "1", "--attachment", "2", jpg}, "no attachment 2"},
        {{"add-files", id, "--group", "1", "--attachment", "1", source.file("brak.jpg")}, "no such file"},
        {{"remove-file", id, "--group", "1", "--attachment", "1", "--file", "0"}, "no file 0"},
        {{"merge-files", id, "--group", "1", "--attachment", "1", "--files", "1"}, "neither a picture nor a PDF"},
        {{"export-file", id, "--group", "1", "--attachment", "1", "--file", "1", "--out", txt}, "exists already"},
        {{"remove-file", "{nie-ma}", "--group", "1", "--attachment", "1", "--file", "1"}, "no document"},
    };
    for (const Case& c : cases) {
        QByteArray err;
        EXPECT_NE(cli(c.args, nullptr, &err), 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(files(1).size(), 1);
}
