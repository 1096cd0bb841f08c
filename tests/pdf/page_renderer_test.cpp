#include "PdfProbe.h"
#include "TestFolders.h"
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
