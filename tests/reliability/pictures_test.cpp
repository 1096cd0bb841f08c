// Large scans become PDF pages; a picture that cannot be read is an error, not a blank page.
#include "PdfProbe.h"
#include "TestFolders.h"
#include "attachments/ImagesToPdf.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::runCli;

namespace {

TEST(LargePictures, A4ScanAt1200DpiFillsItsPage)
{
    // Both commands get the same scan and must meet the same checks, because a page that holds no
    // picture would still have exit code 0 and the right page count.
    testsupport::TempFolder dir;
    const QString scan = testsupport::dataFile("a4_1200dpi_black.png");   // 9920 x 14032, black
    for (const QStringList& verb : {QStringList{"images-to-pdf", "--out", dir.file("a.pdf"), scan},
                                    QStringList{"merge-pdf", "--out", dir.file("b.pdf"), scan}}) {
        QByteArray err;
        ASSERT_EQ(runCli(verb, nullptr, &err), 0) << err.toStdString();
        // Index 2 is the output path in both lists: verb, "--out", path.
        const auto doc = probe::open(verb.at(2));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->numPages(), 1);
        // At 36 dots an inch an A4 page is only about 298 x 421 pixels, which is enough to tell
        // black from blank paper at the centre.
        const QImage page = probe::render(*doc, 0, 36);
        EXPECT_TRUE(probe::near(page.pixelColor(page.width() / 2, page.height() / 2), Qt::black))
            << verb.first().toStdString() << ": the scan is on the page";
    }
}

TEST(LargePictures, UnreadablePictureFailsTheWrite)
{
    testsupport::TempFolder dir;
    // A valid header promising a picture whose data is cut off.
    QByteArray png = testsupport::readAll(testsupport::dataFile("a4_1200dpi_black.png")).left(2000);
    const QString broken = dir.file("broken.png");
    ASSERT_TRUE(testsupport::writeAll(broken, png));
    QByteArray err;
    // Three things together make the refusal: exit code 1, the picture's name in the error text,
    // and no c.pdf on disk.
    EXPECT_EQ(runCli({"images-to-pdf", "--out", dir.file("c.pdf"), broken}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains("broken.png")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("c.pdf")));
}

TEST(LargePictures, WriterNamesUnreadablePicturesAndAStrictWriteFails)
{
    testsupport::TempFolder dir;
    const QString broken = dir.file("zepsuty.jpg");
    ASSERT_TRUE(testsupport::writeAll(broken, "to nie JPEG"));
    // One bad source, written twice. The lenient pass succeeds and leaves a PDF, the strict pass
    // fails and leaves none, and Unreadable names the picture in both.
    for (bool strict : {false, true}) {
        ImagesToPdf writer;
        writer.FailOnUnreadablePictures = strict;
        writer.SourceList = {broken};
        const QString target = dir.file(strict ? "strict.pdf" : "lenient.pdf");
        EXPECT_EQ(writer.WriteImagesPdf(-1, true, target), !strict);
        EXPECT_EQ(writer.Unreadable, QStringList{broken});
        EXPECT_EQ(QFile::exists(target), !strict);
    }
}

} // namespace
