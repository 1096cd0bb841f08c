// Previews of stored files: which files have one, pictures scaled and turned upright,
// PDF pages through the page drawer, a sentence for everything else.
#include "PdfProbe.h"
#include "PreviewFixtures.h"
#include "TestFolders.h"
#include "attachments/FilePreview.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempFolder;

// A stored file is told by its content first (a scan kept under a wrong extension still
// shows), by its extension when it cannot be read.
TEST(FilePreview, KnowsPdfFilesAndPicturesByContentThenExtension)
{
    TempFolder dir;
    const QString pdf = dir.file("{1}.pdf");
    // Two page sizes make a two-page file, hence the count of 2 below. At width 150 the A4 first
    // page, 210 x 297 mm, is 150 * 297 / 210 = 212 high.
    ASSERT_TRUE(previewfixture::writePdf(pdf, {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5)}));
    const QString pdfAsDat = dir.file("{2}.dat");
    ASSERT_TRUE(QFile::copy(pdf, pdfAsDat));
    const QString jpg = dir.file("{3}.JPG");
    ASSERT_TRUE(previewfixture::halves(300, 200).save(jpg, "JPEG"));
    const QString pngAsBin = dir.file("{4}.bin");
    ASSERT_TRUE(previewfixture::halves(300, 200).save(pngAsBin, "PNG"));
    const QString text = dir.file("{5}.txt");
    ASSERT_TRUE(testsupport::writeAll(text, "notatka"));
    const QString textAsJpg = dir.file("{6}.jpg");
    ASSERT_TRUE(testsupport::writeAll(textAsJpg, "to nie jest zdjęcie"));

    struct Case
    {
        QString path;
        bool preview;
        // 0 also switches off the page count and colour checks in the loop, as there is no picture
        // to sample.
        int pages;       // 0: no image
        QSize size;      // at width 150
        const char* why;
    };
    // A true canPreview does not promise an image: the text kept as {6}.jpg and the missing
    // {7}.pdf both answer true, yet render gives only an error sentence. {7} and {8} are never
    // written, so only their extensions can decide.
    const Case cases[] = {
        {pdf, true, 2, QSize(150, 212), ""},
        {pdfAsDat, true, 2, QSize(150, 212), ""},
        {jpg, true, 1, QSize(150, 100), ""},
        {pngAsBin, true, 1, QSize(150, 100), ""},
        {text, false, 0, QSize(), "Nie można wyświetlić podglądu tego pliku."},
        {textAsJpg, true, 0, QSize(), "Obraz jest uszkodzony lub ma nieznany format."},
        {dir.file("{7}.pdf"), true, 0, QSize(), "Nie znaleziono pliku."},
        {dir.file("{8}.odt"), false, 0, QSize(), "Nie znaleziono pliku."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filepreview::canPreview(c.path), c.preview) << c.path.toStdString();
        const pagepreview::Page shown = filepreview::render(c.path, 1, 150);
        // A null QImage reports 0 x 0 while a default QSize is -1 x -1, so the null case is mapped
        // by hand to match the table.
        EXPECT_EQ(shown.image.isNull() ? QSize() : shown.image.size(), c.size) << c.path.toStdString();
        EXPECT_EQ(shown.error, QString::fromUtf8(c.why)) << c.path.toStdString();
        if (c.pages > 0) {
            EXPECT_EQ(shown.pages, c.pages) << c.path.toStdString();
            EXPECT_TRUE(probe::near(shown.image.pixelColor(10, shown.image.height() / 2), Qt::red));
        }
    }
}

// Pictures come at the asked width whether that means smaller or larger, upright as
// their EXIF block says, and have one page only.
TEST(FilePreview, PicturesAreScaledTurnedAndHaveOnePage)
{
    TempFolder dir;
    const QString big = dir.file("duzy.jpg");
    ASSERT_TRUE(previewfixture::halves(2480, 3508).save(big, "JPEG", 85));
    const QString small = dir.file("maly.png");
    ASSERT_TRUE(previewfixture::halves(40, 30).save(small, "PNG"));
    const QString turned = dir.file("telefon.jpg");
    ASSERT_TRUE(testsupport::writeAll(turned, previewfixture::withExifTurn(previewfixture::jpegBytes(
                                                  previewfixture::halves(300, 200)))));
    const QString upsideDown = dir.file("odwrocony.jpg");
    ASSERT_TRUE(testsupport::writeAll(upsideDown, previewfixture::withExifTurn(previewfixture::jpegBytes(
                                                      previewfixture::halves(300, 200)), 3)));

    // 3508 * 160 / 2480 is 226.3, which comes out as 226.
    const pagepreview::Page a4 = filepreview::render(big, 1, 160);
    EXPECT_EQ(a4.image.size(), QSize(160, 226));
    EXPECT_EQ(a4.pages, 1);
    EXPECT_EQ(a4.page, 1);
    EXPECT_EQ(filepreview::render(small, 1, 400).image.size(), QSize(400, 300));

    // The asked width is that of the turned picture: 300 x 200 stands as 200 x 300, which at width
    // 100 is 100 x 150. Scaling to 100 before the turn would give a picture about 67 wide.
    const pagepreview::Page standing = filepreview::render(turned, 1, 100);
    // A wrong size stops the test here, because the pixel read at y 140 needs a picture taller
    // than that.
    ASSERT_EQ(standing.image.size(), QSize(100, 150));
    EXPECT_TRUE(probe::near(standing.image.pixelColor(50, 10), Qt::red));
    EXPECT_TRUE(probe::near(standing.image.pixelColor(50, 140), Qt::blue));
    const pagepreview::Page half = filepreview::render(upsideDown, 1, 150);
    ASSERT_EQ(half.image.size(), QSize(150, 100));
    // A half turn keeps the 150 x 100 shape, so the size alone would not show a missed turn; blue
    // on the left does.
    EXPECT_TRUE(probe::near(half.image.pixelColor(10, 50), Qt::blue));

    // Pages are numbered from 1, so 2 is the first one past the end of a picture.
    const pagepreview::Page second = filepreview::render(big, 2, 160);
    EXPECT_TRUE(second.image.isNull());
    EXPECT_EQ(second.error, QStringLiteral("Plik nie ma takiej strony."));
}
