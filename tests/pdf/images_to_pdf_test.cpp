/*
 * These tests save single-colour pictures in a temporary folder, list them in a writer's
 * SourceList, call WriteImagesPdf and read the result back through Poppler. A picture's sheet is
 * the picture plus a 5-point border on each side, so 400 x 300 becomes 410 x 310. The writer's
 * first argument is -1 for all entries or a zero-based index for one; the second chooses between
 * fitting sheets to A4 and giving each page its sheet's size. Failed writes are checked through
 * the return value and through what is left on disk.
 */
#include "PdfProbe.h"
#include "TestFolders.h"
#include "attachments/ImagesToPdf.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void; a failed save is
// recorded, yet the path is still returned and the test goes on.
QString makePicture(TempFolder& dir, const QString& name, int w, int h, QColor colour)
{
    const QString path = dir.file(name);
    EXPECT_TRUE(probe::savePicture(path, w, h, colour));
    return path;
}

// Colour at the centre of the picture area of an A4 page made from one picture.
QColor centreOf(Poppler::Document& doc, int page)
{
    // Pictures sit at the top, centred across: look just below the top border.
    const QImage image = probe::render(doc, page);
    // The smallest sheet sampled here is 210 x 110, so row 20 falls inside its picture, which
    // spans 5 to 105 points down at one pixel a point.
    return image.pixelColor(image.width() / 2, 20);
}

} // namespace

TEST(ImagesToPdf, PlacementOnAnA4Page)
{
    // The cases give sheet sizes, border included. The left offset is a whole number: 595 - 410
    // leaves 185, and half of that is expected as 92, not 92.5.
    const QSizeF a4(595, 842);
    struct Case { double w, h; QRectF expected; } cases[] = {
        {410, 310, QRectF(92, 0, 410, 310)},                         // 400 x 300 picture: one pixel a point
        {3010, 2010, QRectF(0, 0, 595, 2010 * 595.0 / 3010)},         // scaled to the page width
        {1010, 3010, QRectF(156, 0, 1010 * 842.0 / 3010, 842)},        // scaled to the page height: (595 - 282.5) cut to 312, halved
        {595, 500, QRectF(0, 0, 595, 500)},                           // exactly the page width
    };
    for (const auto& c : cases) {
        const QRectF r = ImagesToPdf::placeOnPage(a4, c.w, c.h);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y(), 0, 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

TEST(ImagesToPdf, ReaderSeesThePicturesWhereTheyBelong)
{
    TempFolder dir;
    const QString small = makePicture(dir, QStringLiteral("maly.png"), 400, 300, Qt::red);
    const QString big = makePicture(dir, QStringLiteral("duzy.jpg"), 3000, 2000, Qt::blue);
    const QString target = dir.file(QStringLiteral("zdjecia.pdf"));
    ImagesToPdf writer;
    writer.SourceList = {small, big};
    ASSERT_TRUE(writer.WriteImagesPdf(-1, true, target));

    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 2);
    // At 288 dpi four pixels make a point.
    struct Case { int page; QColor colour; QRectF points; } cases[] = {
        {0, Qt::red, QRectF(92 + 5, 5, 400, 300)},   // sheet 410 x 310 at x 92, picture inside its border
        {1, Qt::blue, QRectF(5 * 595.0 / 3010, 5 * 595.0 / 3010, 3000 * 595.0 / 3010, 2000 * 595.0 / 3010)},
    };
    // The border shrinks together with the picture: the 3010-wide sheet is scaled by 595 / 3010,
    // so 5 points become about 0.99 and the 3000-wide picture about 593.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_NEAR(probe::pageSize(*doc, c.page).width(), 595, 0.5);
        EXPECT_NEAR(probe::pageSize(*doc, c.page).height(), 842, 0.5);
        const QRect box = probe::boxOf(probe::render(*doc, c.page, 288), c.colour, 60);
        EXPECT_NEAR(box.left() / 4.0, c.points.left(), 1.0);
        EXPECT_NEAR(box.top() / 4.0, c.points.top(), 1.0);
        // QRect::right() is the last pixel inside, while QRectF::right() is the edge itself, hence
        // the + 1: a picture from 97 to 497 points covers pixels 388 to 1987, and 1988 / 4 is 497.
        EXPECT_NEAR((box.right() + 1) / 4.0, c.points.right(), 1.0);
        EXPECT_NEAR((box.bottom() + 1) / 4.0, c.points.bottom(), 1.0);
    }
    EXPECT_EQ(doc->info(QStringLiteral("Title")), QStringLiteral("Eksport z programu Skrytnik"));
    EXPECT_EQ(doc->info(QStringLiteral("Subject")), QStringLiteral("Program Skrytnik"));
    EXPECT_TRUE(doc->info(QStringLiteral("Author")).startsWith(QStringLiteral("Skrytnik [")));
    // This searches the raw bytes, so it holds only while the entry is written uncompressed and
    // with this exact spacing.
    EXPECT_TRUE(testsupport::readAll(target).contains("/CenterWindow true"));
}

TEST(ImagesToPdf, AllPagesInOrderOrOnePage)
{
    TempFolder dir;
    const QStringList sources = {makePicture(dir, QStringLiteral("1.png"), 200, 100, Qt::red),
                                 makePicture(dir, QStringLiteral("2.bmp"), 200, 100, Qt::green),
                                 makePicture(dir, QStringLiteral("3.jpg"), 200, 100, Qt::blue)};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    ImagesToPdf writer;
    writer.SourceList = sources;

    const QString all = dir.file(QStringLiteral("all.pdf"));
    ASSERT_TRUE(writer.WriteImagesPdf(-1, true, all));
    auto doc = probe::open(all);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(probe::near(centreOf(*doc, i), colours[i])) << i;

    const QString second = dir.file(QStringLiteral("second.pdf"));
    // Index 1 picks the second source, the green one, which then becomes page 0 of a one-page
    // document.
    ASSERT_TRUE(writer.WriteImagesPdf(1, true, second));
    doc = probe::open(second);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    EXPECT_TRUE(probe::near(centreOf(*doc, 0), Qt::green));

    // With three sources the last index is 2, so 3 is the first one out of range: the call must
    // return false and create no file.
    EXPECT_FALSE(writer.WriteImagesPdf(3, true, dir.file(QStringLiteral("none.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("none.pdf"))));
}

TEST(ImagesToPdf, WithoutFitEachPageTakesItsSheetSize)
{
    TempFolder dir;
    ImagesToPdf writer;
    writer.SourceList = {makePicture(dir, QStringLiteral("a.png"), 800, 600, Qt::red),
                         makePicture(dir, QStringLiteral("b.png"), 300, 500, Qt::blue)};
    const QString target = dir.file(QStringLiteral("own.pdf"));
    ASSERT_TRUE(writer.WriteImagesPdf(-1, false, target));
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 2);
    EXPECT_EQ(probe::pageSize(*doc, 0), QSizeF(810, 610));
    EXPECT_EQ(probe::pageSize(*doc, 1), QSizeF(310, 510));
    // The sheet fills the page: the picture starts 5 points in.
    const QRect box = probe::boxOf(probe::render(*doc, 1), Qt::blue, 60);
    EXPECT_NEAR(box.left(), 5, 1);
    EXPECT_NEAR(box.top(), 5, 1);
    // The picture is 300 wide and starts at 5, so its right edge is at 305, inside a page of 310.
    EXPECT_NEAR(box.right() + 1, 305, 1);
}

TEST(ImagesToPdf, EntriesThatAreNotPicturesLeaveEmptyPages)
{
    TempFolder dir;
    const QString notes = dir.file(QStringLiteral("notatki.txt"));
    const QString broken = dir.file(QStringLiteral("zepsuty.jpg"));
    ASSERT_TRUE(testsupport::writeAll(notes, "tekst"));
    // The name says JPEG but the content does not, so this entry fails on decoding, not on its
    // extension.
    ASSERT_TRUE(testsupport::writeAll(broken, "to nie JPEG"));
    ImagesToPdf writer;
    writer.SourceList = {makePicture(dir, QStringLiteral("a.png"), 200, 100, Qt::red), notes, broken,
                         makePicture(dir, QStringLiteral("b.png"), 200, 100, Qt::blue)};
    const QString target = dir.file(QStringLiteral("mixed.pdf"));
    ASSERT_TRUE(writer.WriteImagesPdf(-1, true, target));
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    // Unusable entries still take up a page, which keeps page numbers in step with positions in
    // SourceList.
    ASSERT_EQ(doc->numPages(), 4);
    EXPECT_TRUE(probe::near(centreOf(*doc, 0), Qt::red));
    EXPECT_TRUE(probe::boxOf(probe::render(*doc, 1), Qt::black, 200).isNull());   // blank
    EXPECT_TRUE(probe::boxOf(probe::render(*doc, 2), Qt::black, 200).isNull());
    EXPECT_TRUE(probe::near(centreOf(*doc, 3), Qt::blue));
}

TEST(ImagesToPdf, FailedWriteLeavesTheOldFile)
{
    TempFolder dir;
    ImagesToPdf writer;
    writer.SourceList = {makePicture(dir, QStringLiteral("a.png"), 50, 50, Qt::red)};
    // The parent folder "brak" does not exist, and the writer must not report success.
    EXPECT_FALSE(writer.WriteImagesPdf(-1, true, dir.file(QStringLiteral("brak/x.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("brak/x.pdf"))));
    const QString folderInTheWay = dir.file(QStringLiteral("folder.pdf"));
    // A folder with something in it occupies the target path, so no file can take its place; the
    // inner folder shows afterwards that nothing was cleared away.
    ASSERT_TRUE(QDir().mkpath(folderInTheWay + QStringLiteral("/x")));
    EXPECT_FALSE(writer.WriteImagesPdf(-1, true, folderInTheWay));
    EXPECT_TRUE(QFileInfo(folderInTheWay + QStringLiteral("/x")).isDir());
    // The source picture is the only plain file listed, so neither failed write left a visible
    // partial file beside its target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.png")});
}
