/*
 * Checks how ImageTools turns and mirrors picture files, draws them fitted into a frame, caches a
 * painted picture and renders a bordered JPEG sheet. The tests write small coloured pictures into
 * a temporary folder, run one operation and then sample pixels of the result. Colours are mostly
 * compared with a tolerance, because JPEG encoding shifts them slightly. Text files with picture
 * names stand for unreadable input, where the operations must report failure and leave existing
 * files alone.
 */
#include "PdfProbe.h"
#include "TestFolders.h"
#include "attachments/ImageTools.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The format is taken from the content, so a wrong extension does not matter. An unreadable file
// gives a null image, and the common pixel format lets pictures from PNG and JPEG be compared
// directly.
QImage load(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per channel; 0 means identical pixels.
double difference(const QImage& a, const QImage& b)
{
    // A size mismatch returns a value above any limit used here and keeps the loop from reading
    // outside b.
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Pure red against pure blue differs by 255 + 0 + 255 = 510 in each pixel, which gives 170.
    // Two null images would divide 0 by 0, and the NaN fails the limit check.
    return sum / (3.0 * a.width() * a.height());
}

// Colour of the four corners, inset so JPEG edges do not matter.
QList<QColor> corners(const QImage& image)
{
    // The order is top left, top right, bottom left, bottom right, and the case tables rely on it.
    // For 64 x 48 the inset is 8 and 6, so the samples are at (8,6), (55,6), (8,41) and (55,41).
    const int dx = image.width() / 8, dy = image.height() / 8;
    return {image.pixelColor(dx, dy), image.pixelColor(image.width() - 1 - dx, dy),
            image.pixelColor(dx, image.height() - 1 - dy), image.pixelColor(image.width() - 1 - dx, image.height() - 1 - dy)};
}

} // namespace

TEST(ImageTools, OperationsTurnAndMirrorIntoAJpeg)
{
    TempFolder dir;
    // A clockwise turn moves the bottom left quarter to the top left and the top left to the top
    // right, so R G over B Y becomes B R over Y G.
    const QColor R = Qt::red, G = Qt::green, B = Qt::blue, Y = Qt::yellow;
    // Quarters of the source: red top left, green top right, blue bottom left, yellow bottom right.
    struct Case { int op; bool swapsSize; QList<QColor> corners; } cases[] = {
        {0, false, {R, G, B, Y}},
        {1, true, {B, R, Y, G}},   // clockwise
        {2, true, {G, Y, R, B}},   // counter-clockwise
        {3, false, {Y, B, G, R}},
        {4, false, {G, R, Y, B}},  // left to right
        {5, false, {B, Y, R, G}},  // top to bottom
        {9, false, {R, G, B, Y}},  // unknown: unchanged
    };
    // An MCU-aligned JPEG (lossless path), an unaligned JPEG and a PNG (decoded path).
    struct Source { const char* name; int w, h; } sources[] = {{"aligned.jpg", 64, 48}, {"odd.jpg", 61, 47}, {"pic.png", 60, 40}};
    for (const auto& s : sources) {
        const QString source = dir.file(QString::fromLatin1(s.name));
        ASSERT_TRUE(probe::savePicture(source, s.w, s.h, Qt::white, true));
        // These bytes are compared after all operations, because a transform may write only to its
        // target.
        const QByteArray before = testsupport::readAll(source);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " op " + std::to_string(c.op));
            // The target names repeat for each source, so from the second source on an existing
            // file has to be replaced.
            const QString target = dir.file(QStringLiteral("out%1.jpg").arg(c.op));
            ASSERT_TRUE(ImageTools().TransformImageFile(source, c.op, target));
            QImageReader reader(target);
            // The result is a JPEG even for the PNG source and for operations that change nothing.
            EXPECT_EQ(reader.format(), "jpeg");
            const QImage out = load(target);
            // 61 x 47 turned must be exactly 47 x 61; a lossless turn that dropped incomplete
            // blocks would come out smaller.
            EXPECT_EQ(out.size(), c.swapsSize ? QSize(s.h, s.w) : QSize(s.w, s.h));
            const auto got = corners(out);
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(probe::near(got[i], c.corners[i], 60)) << "corner " << i << ": " << got[i].name().toStdString();
        }
        EXPECT_EQ(testsupport::readAll(source), before);
    }
}

TEST(ImageTools, FourQuarterTurnsOrTwoMirrorsGiveTheFirstPictureAgain)
{
    TempFolder dir;
    // The sides 64 and 48 are multiples of 16 and so consist of whole JPEG blocks, while 61 and 47
    // are not even multiples of 8.
    struct Case { const char* name; int w, h; int op, times; double maxDifference; } cases[] = {
        {"aligned.jpg", 64, 48, 1, 4, 0.0},   // lossless: exactly the same pixels
        {"aligned.jpg", 64, 48, 2, 4, 0.0},
        {"aligned.jpg", 64, 48, 4, 2, 0.0},
        {"odd.jpg", 61, 47, 1, 4, 10.0},      // decoded and encoded again: close, never cut
        {"odd.jpg", 61, 47, 5, 2, 10.0},      // (a wrong orientation differs by over 100)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(c.op));
        const QString source = dir.file(QString::fromLatin1(c.name));
        ASSERT_TRUE(probe::savePicture(source, c.w, c.h, Qt::white, true, 90));
        QString current = source;
        // Each step reads the previous result, so encoding losses add up over the turns. Every
        // step needs its own file, since a picture cannot be written over its own source.
        for (int i = 0; i < c.times; ++i) {
            const QString next = dir.file(QStringLiteral("step%1.jpg").arg(i));
            ASSERT_TRUE(ImageTools().TransformImageFile(current, c.op, next));
            current = next;
        }
        EXPECT_LE(difference(load(current), load(source)), c.maxDifference);
    }
}

TEST(ImageTools, WhatIsNotAPictureWritesNothing)
{
    TempFolder dir;
    // The name says JPEG but the content is text, so the decision has to come from the content.
    const QString text = dir.file(QStringLiteral("notatka.jpg"));
    ASSERT_TRUE(testsupport::writeAll(text, "to nie jest obrazek"));
    const QString picture = dir.file(QStringLiteral("zdjecie.jpg"));
    ASSERT_TRUE(probe::savePicture(picture, 32, 32));
    const QByteArray pictureBytes = testsupport::readAll(picture);
    struct Case { QString source, target; } cases[] = {
        {text, dir.file(QStringLiteral("a.jpg"))},
        {dir.file(QStringLiteral("brak.jpg")), dir.file(QStringLiteral("b.jpg"))},
        {picture, picture},                                   // would overwrite its own source
        {picture, dir.file(QStringLiteral("brak/c.jpg"))},    // folder missing
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ImageTools().TransformImageFile(c.source, 1, c.target)) << c.target.toStdString();
        // In the row where source and target are the same file it exists anyway; the byte
        // comparison at the end covers that one.
        if (c.target != picture) {
            EXPECT_FALSE(QFile::exists(c.target));
        }
    }
    EXPECT_EQ(testsupport::readAll(picture), pictureBytes);
}

TEST(ImageTools, DrawImageFittedPlacesThePicture)
{
    TempFolder dir;
    const QString wide = dir.file(QStringLiteral("wide.png"));
    const QString tall = dir.file(QStringLiteral("tall.png"));
    const QString small = dir.file(QStringLiteral("small.png"));
    ASSERT_TRUE(probe::savePicture(wide, 1000, 500));
    ASSERT_TRUE(probe::savePicture(tall, 500, 1000));
    ASSERT_TRUE(probe::savePicture(small, 50, 30));
    // The 1000 x 500 picture in a 300 x 300 box is scaled to 300 x 150 and centred at top (300 -
    // 150) / 2 = 75. A margin of 10 leaves 280, so it becomes 280 x 140 at top 10 + 70 = 80.
    struct Case { QString path; int margin; bool alignTop; QRect expected; } cases[] = {
        {wide, 0, false, QRect(0, 75, 300, 150)},
        {wide, 0, true, QRect(0, 0, 300, 150)},
        {tall, 0, false, QRect(75, 0, 150, 300)},
        {tall, 0, true, QRect(75, 0, 150, 300)},   // alignTop only matters when the width limits
        {small, 0, false, QRect(0, 60, 300, 180)}, // enlarged to fit
        {wide, 10, false, QRect(10, 80, 280, 140)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " margin " + std::to_string(c.margin));
        // Black differs from the picture, the frame and the background, so a spot that was not
        // painted shows up.
        QImage canvas(300, 300, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        EXPECT_TRUE(ImageTools().DrawImageFitted(p, canvas.rect(), c.margin, c.path, QColor(Qt::blue), c.alignTop));
        p.end();
        EXPECT_EQ(probe::boxOf(canvas, Qt::red, 10), c.expected);
        // A white frame three pixels wide around it; the background beyond.
        if (c.expected.top() >= 4) {
            // With the picture at top 75 the samples are at 73, inside the frame, and at 67,
            // beyond it. Rows that start at the top edge have no room for either.
            EXPECT_TRUE(probe::near(canvas.pixelColor(150, c.expected.top() - 2), Qt::white, 10));
            EXPECT_TRUE(probe::near(canvas.pixelColor(150, c.expected.top() - 8), Qt::blue, 10));
        }
    }
}

TEST(ImageTools, EmptyFramedBoxWhenThePictureCannotBeRead)
{
    TempFolder dir;
    const QString text = dir.file(QStringLiteral("x.png"));
    ASSERT_TRUE(testsupport::writeAll(text, "nie obrazek"));
    // No path and an unreadable file must look the same: the call returns false but still paints
    // the box.
    for (const QString& path : {QString(), text}) {
        QImage canvas(200, 100, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        EXPECT_FALSE(ImageTools().DrawImageFitted(p, canvas.rect(), 20, path, QColor(Qt::blue), false));
        p.end();
        // A margin of 20 in 200 x 100 puts the box between 20 and 80 in height, so (100,50) is
        // inside and (5,5) is in the margin.
        EXPECT_TRUE(probe::near(canvas.pixelColor(100, 50), Qt::white, 5));   // inside the box
        EXPECT_TRUE(probe::near(canvas.pixelColor(5, 5), Qt::blue, 5));       // background outside
        // The half-transparent grey halo just outside the white box lets the background through.
        const QColor halo = canvas.pixelColor(100, 20 - 4);
        // Grey over pure blue adds the same amount to red and green, so they stay equal, and blue
        // keeps a clear lead. At half opacity that lead would be about 127.
        EXPECT_EQ(halo.red(), halo.green()) << halo.name().toStdString();
        EXPECT_GT(halo.red(), 60);
        EXPECT_LT(halo.red(), 180);
        EXPECT_GT(halo.blue(), halo.red() + 40);
    }
    // Without a background colour nothing outside the box is painted.
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    // An invalid QColor stands for no background, so the black fill must remain in the margin.
    ImageTools().DrawImageFitted(p, canvas.rect(), 20, QString(), QColor(), false);
    p.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::black));
}

TEST(ImageTools, CachedPaintingReadsThePictureOnlyWhenThePathChanges)
{
    TempFolder dir;
    const QString red = dir.file(QStringLiteral("red.png"));
    ASSERT_TRUE(probe::savePicture(red, 100, 100, Qt::red));
    // The cache belongs to this object, so all calls below have to use the same one.
    ImageTools tools;
    // Each call paints into a new black box and returns its centre pixel, which tells which
    // version of the picture was used.
    auto paint = [&](const QString& path, QSize size = QSize(120, 120)) {
        QImage box(size, QImage::Format_RGB32);
        box.fill(Qt::black);
        QPainter p(&box);
        tools.PaintCachedImage(p, size, 5, path, QColor(Qt::white), false);
        return box.pixelColor(size.width() / 2, size.height() / 2);
    };
    EXPECT_EQ(paint(red), QColor(Qt::red));
    // Same path again: the cached bitmap is shown, the file is not read.
    ASSERT_TRUE(probe::savePicture(red, 100, 100, Qt::green));
    EXPECT_EQ(paint(red), QColor(Qt::red));
    // A resized box is drawn again.
    EXPECT_EQ(paint(red, QSize(140, 140)), QColor(Qt::green));
    // The empty path always redraws: the empty framed box.
    EXPECT_EQ(paint(QString()), QColor(Qt::white));
    EXPECT_EQ(paint(red, QSize(140, 140)), QColor(Qt::green));
    ASSERT_TRUE(probe::savePicture(red, 100, 100, Qt::blue));
    // Path and size equal those of the last painting, so without this call the green bitmap would
    // be shown although the file is now blue.
    tools.InvalidateCache();
    EXPECT_EQ(paint(red, QSize(140, 140)), QColor(Qt::blue));
}

TEST(ImageTools, SheetAddsAFivePixelBorderAndNeverEnlarges)
{
    TempFolder dir;
    ImageTools tools;
    // The test does not create this folder, so it has to come into being before the sheet is
    // written.
    tools.setScratchFolder(dir.file(QStringLiteral("config")));
    const QString picture = dir.file(QStringLiteral("p.png"));
    ASSERT_TRUE(probe::savePicture(picture, 800, 600, Qt::red));
    // The limit applies to the picture and not to the sheet: 800 x 600 limited to 300 becomes 300
    // x 225, and five pixels on each side make 310 x 235. A limit above 800 leaves the picture at
    // its own size.
    struct Case { int maxWidth; QSize sheet; } cases[] = {
        {9999999, QSize(810, 610)},
        {800, QSize(810, 610)},
        {400, QSize(410, 310)},
        {300, QSize(310, 235)},
    };
    for (const auto& c : cases) {
        // Each call writes the same tempfile.jpg, so a sheet has to be read before the next one is
        // rendered.
        const ImageTools::Sheet sheet = tools.RenderSheetJpeg(picture, c.maxWidth);
        ASSERT_FALSE(sheet.path.isEmpty());
        EXPECT_EQ(sheet.path, dir.file(QStringLiteral("config/tempfile.jpg")));
        EXPECT_EQ(QSize(sheet.width, sheet.height), c.sheet);
        const QImage image = load(sheet.path);
        EXPECT_EQ(image.size(), c.sheet);
        // JPEG blurs the colour edge a little; red would be far off.
        EXPECT_TRUE(probe::near(image.pixelColor(2, 2), Qt::white, 45)) << image.pixelColor(2, 2).name().toStdString();
        EXPECT_TRUE(probe::near(image.pixelColor(image.width() - 3, image.height() - 3), Qt::white, 45));
        EXPECT_TRUE(probe::near(image.pixelColor(image.width() / 2, image.height() / 2), Qt::red, 30));
    }
    const QString text = dir.file(QStringLiteral("t.png"));
    ASSERT_TRUE(testsupport::writeAll(text, "nie obrazek"));
    // An empty path is the sign of failure; the file of an earlier sheet may still be in the
    // folder and says nothing about this call.
    EXPECT_TRUE(tools.RenderSheetJpeg(text, 9999999).path.isEmpty());
}
