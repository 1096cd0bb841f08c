/*
 * Checks PdfToJpegJob, which converts a PDF in the background and emits finished at the end.
 * pdfWithPages draws the input, start() sets the work going, and the tests wait for the signal
 * before reading result(). One test runs to the end and reuses the job; the other cancels midway.
 */
#include "TestFolders.h"
#include "pdf/PDFManager.h"
#include "pdf/PdfToJpegJob.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

QString pdfWithPages(const TempFolder& dir, int pages)
{
    const QString path = dir.file(QStringLiteral("skan.pdf"));
    PDFManager pdf;
    pdf.BeginDocument(false);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
        pdf.DrawLine(100, 100 + page, 400, 100 + page, Qt::black, 10);
    }
    EXPECT_TRUE(pdf.SaveToFile(path));
    return path;
}

} // namespace

TEST(PdfToJpegJob, ConvertsOnAWorkerAndCountsThePages)
{
    TempFolder dir;
    const QString pdf = pdfWithPages(dir, 5);
    PdfToJpegJob job;
    QSignalSpy finished(&job, &PdfToJpegJob::finished);
    ASSERT_TRUE(job.start(pdf, 40));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(job.pageCount(), 5);
    EXPECT_EQ(job.pagesDone(), 5);
    EXPECT_TRUE(job.result().opened);
    EXPECT_EQ(job.result().written.size(), 5);
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("skan_%1.jpeg").arg(page))));

    const QString text = dir.file(QStringLiteral("tekst.pdf"));
    ASSERT_TRUE(testsupport::writeAll(text, "nie PDF"));
    ASSERT_TRUE(job.start(text, 40));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(job.result().opened);
    // The same job ran five pages before, so 0 shows that the count is not left over from that
    // run.
    EXPECT_EQ(job.pageCount(), 0);
}

TEST(PdfToJpegJob, CancelStopsBeforeTheRemainingPagesAndReportsNoFailures)
{
    TempFolder dir;
    const int pages = 40;
    const QString pdf = pdfWithPages(dir, pages);
    PdfToJpegJob job;
    QSignalSpy finished(&job, &PdfToJpegJob::finished);
    ASSERT_TRUE(job.start(pdf, 150));
    // Waits for one finished page so that cancel() lands in the middle of the work. Processing
    // events lets a queued finished signal arrive, which ends the loop too.
    while (job.pagesDone() < 1 && finished.isEmpty())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    job.cancel();
    // wait() waits for a new signal, so one that has already come must be looked for first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_TRUE(job.cancelled());
    EXPECT_LT(job.result().written.size(), pages);
    EXPECT_TRUE(job.result().failed.isEmpty());
    for (const QString& jpeg : job.result().written)
        EXPECT_TRUE(QFile::exists(jpeg));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("skan_%1.jpeg").arg(pages))));
}
