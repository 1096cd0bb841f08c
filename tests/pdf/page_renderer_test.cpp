#include "PdfProbe.h"
#include "TestFolders.h"
#include "attachments/ImagesToPdf.h"
#include "pdf/PDFManager.h"
#include "pdf/PdfPageRenderer.h"

#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Pages with a thick black bar, each lower down than the last, so a page written
// under the wrong number shows.
QString barPages(const QString& path, int pages)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
        const double y = 100 + page * 120;
        pdf.DrawLine(100, y, 400, y, Qt::black, 10);
    }
    return pdf.SaveToFile(path) ? path : QString();
}

} // namespace

// One thread, several threads and the default choice all write the same pages
// under the same numbers, also from a folder and file with Polish letters and a space.
TEST(PdfPageRenderer, EveryThreadCountWritesEachPageUnderItsNumber)
{
    TempFolder dir;
    const QString folder = dir.file(QStringLiteral("skany Łódź"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const int pages = 5;
    const QString pdf = barPages(QDir(folder).filePath(QStringLiteral("zażółć gęślą.pdf")), pages);
    ASSERT_FALSE(pdf.isEmpty());

    for (int threads : {1, 3, 0}) {
        const pdfrender::Result result = pdfrender::renderToJpeg(pdf, 72, threads);
        ASSERT_TRUE(result.opened) << "threads " << threads;
        EXPECT_TRUE(result.failed.isEmpty()) << "threads " << threads;
        ASSERT_EQ(result.written.size(), pages) << "threads " << threads;
        for (int page = 1; page <= pages; ++page) {
            const QString jpeg = result.written.at(page - 1);
            EXPECT_EQ(jpeg, pdfrender::jpegNameFor(pdf, page));
            const QImage image = QImageReader(jpeg).read();
            ASSERT_FALSE(image.isNull()) << jpeg.toStdString();
            const QRect bar = probe::boxOf(image, Qt::black, 60);
            EXPECT_NEAR(bar.center().y(), 100 + (page - 1) * 120, 3) << "threads " << threads << " page " << page;
            ASSERT_TRUE(QFile::remove(jpeg));
        }
    }
}

// Pages are drawn as 3-byte RGB rows padded to whole words and encoded from there:
// red must stay red (not swapped with blue), grey must stay grey, and a row width
// that is not a multiple of four bytes must not shear the page. Scanned pages
// (pictures) at two resolutions whose rows need padding.
TEST(PdfPageRenderer, ColoursKeepTheirChannelsAndGreyStaysGrey)
{
    TempFolder dir;
    const QString quarters = dir.file(QStringLiteral("cwiartki.png"));
    const QString grey = dir.file(QStringLiteral("szary.png"));
    ASSERT_TRUE(probe::savePicture(quarters, 200, 200, Qt::white, true));
    ASSERT_TRUE(probe::savePicture(grey, 200, 200, QColor(128, 128, 128)));
    const QString pdf = dir.file(QStringLiteral("kolory.pdf"));
    ImagesToPdf writer;
    writer.SourceList = {quarters, grey};
    ASSERT_TRUE(writer.WriteImagesPdf(-1, false, pdf));   // pages of 210 x 210 points

    struct Sample
    {
        int page;
        QPointF at;   // in points
        QColor colour;
    };
    const Sample samples[] = {
        {1, {55, 55}, Qt::red},   {1, {155, 55}, Qt::green},   {1, {55, 155}, Qt::blue},
        {1, {155, 155}, Qt::yellow}, {1, {3, 3}, Qt::white},
        {2, {105, 105}, QColor(128, 128, 128)}, {2, {20, 190}, QColor(128, 128, 128)},
    };
    for (int dpi : {72, 150}) {   // rows of 630 and 1314 bytes, padded to 632 and 1316
        const pdfrender::Result result = pdfrender::renderToJpeg(pdf, dpi);
        ASSERT_EQ(result.written.size(), 2) << dpi;
        for (const Sample& s : samples) {
            const QImage image = QImageReader(result.written.at(s.page - 1)).read();
            ASSERT_FALSE(image.isNull());
            const QPoint pixel = (s.at * dpi / 72.0).toPoint();
            const QColor seen = image.pixelColor(pixel);
            EXPECT_TRUE(probe::near(seen, s.colour, 12))
                << "dpi " << dpi << " page " << s.page << " at " << pixel.x() << "," << pixel.y() << ": "
                << seen.name().toStdString() << " instead of " << s.colour.name().toStdString();
            if (s.page == 2) {   // no colour cast at all
                EXPECT_LE(std::abs(seen.red() - seen.green()), 3) << seen.name().toStdString();
                EXPECT_LE(std::abs(seen.blue() - seen.green()), 3) << seen.name().toStdString();
            }
        }
    }
}
