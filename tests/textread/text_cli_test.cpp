// `ocr` and `text` of the command line, and `list --search` over the files' text.
#include "TestFolders.h"
#include "TextFixtures.h"
#include "app/FileTextJob.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

// Drives the program's command line through runCli and judges it by exit codes and printed text.
// SetUp makes an archive with one document in group 1 and keeps the id that the add command
// prints, so each test can attach files to that document. The tests then read the attached files'
// text with ocr and check what text and list --search make of it. The archive lies in one
// temporary folder and the files to attach in another.
struct TextCli : ::testing::Test
{
    TempFolder dir;
    TempFolder source;
    QString archive = dir.file("skrytn.skdb");
    QString id;

    int cli(QStringList args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
    void SetUp() override
    {
        ASSERT_EQ(cli({"init"}), 0);
        QByteArray out;
        ASSERT_EQ(cli({"add", "--group", "1", "--set", "Nazwa=Kwitariusz"}, &out), 0);
        id = QString::fromUtf8(out).trimmed();
    }
};

} // namespace

TEST_F(TextCli, OcrReadsAScannedPageQuietlyAndTextPrintsIt)
{
    const QString page = source.file("strona.png");
    ASSERT_TRUE(textfixtures::polishTextPicture({QStringLiteral("Zażółć gęślą jaźń"), QStringLiteral("Rachunek 7305")})
                    .save(page));
    const QString scanned = source.file("skan.pdf");
    ASSERT_TRUE(textfixtures::writeScannedPdf(scanned, {page}));
    ASSERT_EQ(cli({"attach", id, "--group", "1", "--code", "Skan", scanned}), 0);

    QByteArray out, err;
    // The exit code is 0 even though nothing matches, so only the printed list tells whether the
    // document was found.
    EXPECT_EQ(cli({"list", "--group", "1", "--search", "rachunek"}, &out), 0);
    EXPECT_FALSE(out.contains("Kwitariusz"));   // not read yet

    ASSERT_EQ(cli({"ocr"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, "read 1\nwaiting 0\nunreadable 0\nwithout text 0\n");
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();   // nothing from the recognition library

    ASSERT_EQ(cli({"text", id, "--group", "1"}, &out, &err), 0) << err.toStdString();
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("== 1/1 Skan / skan ["))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(pol+eng)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zażółć gęślą jaźń"))) << text.toStdString();

    ASSERT_EQ(cli({"list", "--group", "1", "--search", "rachunek 7305"}, &out), 0);
    EXPECT_TRUE(out.contains("Kwitariusz"));

    // The option off in sk.ini: the fields alone are searched.
    const QString config = QDir::homePath() + QStringLiteral("/.config/varnhold/skrytnik");
    QDir().mkpath(config);
    ASSERT_TRUE(testsupport::writeAll(config + QStringLiteral("/sk.ini"), "[Ogolne]\nSzukajWTresciPlikow=0\n"));
    // EXPECT and not ASSERT: a wrong exit code must still reach the removal of sk.ini below, as
    // the file lies under the home folder and not in the fixture's own folders.
    EXPECT_EQ(cli({"list", "--group", "1", "--search", "rachunek"}, &out), 0);
    QFile::remove(config + QStringLiteral("/sk.ini"));
    EXPECT_FALSE(out.contains("Kwitariusz"));
}

TEST_F(TextCli, OcrLeavesTheFilesToAReaderThatIsAlreadyAtWork)
{
    const QString pdf = source.file("umowa.pdf");
    ASSERT_TRUE(textfixtures::writeTextPdf(pdf, {QStringLiteral("Umowa zlecenia")}));
    ASSERT_EQ(cli({"attach", id, "--group", "1", pdf}), 0);
    QByteArray out, err;
    {
        // The lock belongs to this block alone. It is released at the closing brace, so the later
        // run with --wait finds the files free and reads the one that waited.
        QLockFile other(FileTextJob::lockPathFor(archive));
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_EQ(cli({"ocr"}, &out, &err), 3);
        EXPECT_TRUE(err.contains("another program")) << err.toStdString();
    }
    EXPECT_EQ(cli({"ocr", "--wait"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, "read 1\nwaiting 0\nunreadable 0\nwithout text 0\n");
    EXPECT_EQ(cli({"text", "NIEMA", "--group", "1"}, &out, &err), 1);
}
