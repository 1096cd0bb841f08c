/*
 * Runs the command-line program as a user would and judges it by its exit code, its output and the
 * files it leaves. Each test makes its own inputs in a temporary folder: pictures from
 * probe::savePicture, PDF files drawn with PDFManager by twoPagePdf, and locked copies made from
 * those with qpdf by encryptedCopy. runCli then runs merge-pdf, images-to-pdf, pdf-to-jpeg or
 * turn, and the result is opened again to check page count, size, colour, text or picture
 * dimensions. Failing commands must print one line of their own and leave no output behind.
 */
#include "PdfProbe.h"
#include "TestFolders.h"
#include "pdf/PDFManager.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

// Builds an A4 file whose pages read "Pierwsza" and "Druga", so a test can tell from the text
// which page ended up where. A failed save marks the test as failed but still returns the path.
QString twoPagePdf(TempFolder& dir, const QString& name)
{
    const QString path = dir.file(name);
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), {});
    pdf.DrawTextBox(font, QStringLiteral("Pierwsza"), 0, 50, 50, 300, 50, 12, true, false);
    // A block starting at the page's full height cannot fit above the bottom margin, so this
    // forces a new page wherever the drawing stands.
    pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
    pdf.DrawTextBox(font, QStringLiteral("Druga"), 0, 50, 50, 300, 50, 12, true, false);
    EXPECT_TRUE(pdf.SaveToFile(path));
    return path;
}

// A copy of source encrypted with an owner's password and userPassword (empty: the
// file opens for anyone).
bool encryptedCopy(const QString& source, const QString& target, const char* userPassword)
{
    // QPDFWriter keeps the name's pointer until write(): the bytes must outlive it.
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    QPDF pdf;
    pdf.processFile(sourceName.constData());
    QPDFWriter writer(pdf, targetName.constData());
    // The six flags and qpdf_r3p_full permit all operations, so the two copies differ only in
    // whether a password is needed to open them.
    writer.setR6EncryptionParameters(userPassword, "wlasciciel", true, true, true, true, true, true, qpdf_r3p_full,
                                     true);
    writer.write();
    // qpdf reports a failed read or write by throwing, so reaching this line already means the
    // write ended without an error.
    return QFile::exists(target);
}

// The lines of stderr that are ours (Qt may add its own start-up warnings).
QStringList ourLines(const QByteArray& err)
{
    QStringList ours;
    // Skipping empty parts drops the piece after the last line break; without it "a\n" would count
    // as two lines.
    for (const QString& line : QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            ours << line;
    return ours;
}

} // namespace

TEST(PdfCli, MergeTurnsPicturesIntoA4PagesAndAppendsPdfFiles)
{
    TempFolder dir;
    const QString a = dir.file(QStringLiteral("a.jpg"));
    const QString b = dir.file(QStringLiteral("b.png"));
    // One picture lies flat and the other stands upright, so both shapes must end up on the same
    // upright A4 page.
    ASSERT_TRUE(probe::savePicture(a, 400, 300, Qt::red));
    ASSERT_TRUE(probe::savePicture(b, 300, 400, Qt::blue));
    const QString pdf = twoPagePdf(dir, QStringLiteral("c.pdf"));
    const QString target = dir.file(QStringLiteral("razem.pdf"));
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("merge-pdf"), QStringLiteral("--out"), target, a, b, pdf}, &out, &err), 0)
        << err.toStdString();
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    // Two pictures give one page each and the PDF adds its two: 1 + 1 + 2 = 4.
    ASSERT_EQ(doc->numPages(), 4);
    // The colours show that pages follow the order of the arguments. Column 297 is the middle of a
    // width of 595.
    EXPECT_TRUE(probe::near(probe::render(*doc, 0).pixelColor(297, 20), Qt::red));
    EXPECT_TRUE(probe::near(probe::render(*doc, 1).pixelColor(297, 20), Qt::blue));
    EXPECT_EQ(probe::pageText(*doc, 2), QStringLiteral("Pierwsza"));
    EXPECT_EQ(probe::pageText(*doc, 3), QStringLiteral("Druga"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(probe::pageSize(*doc, i), QSizeF(595, 842)) << i;
}

TEST(PdfCli, ImagesToPdfOnePageAtItsOwnSize)
{
    TempFolder dir;
    const QString a = dir.file(QStringLiteral("a.png"));
    const QString b = dir.file(QStringLiteral("b.png"));
    ASSERT_TRUE(probe::savePicture(a, 100, 100));
    ASSERT_TRUE(probe::savePicture(b, 800, 600));
    const QString target = dir.file(QStringLiteral("b.pdf"));
    QByteArray err;
    // --page counts from 1, so 2 picks b.png, and --no-fit keeps the page at the picture's size
    // instead of A4.
    ASSERT_EQ(runCli({QStringLiteral("images-to-pdf"), QStringLiteral("--out"), target, QStringLiteral("--page"),
                      QStringLiteral("2"), QStringLiteral("--no-fit"), a, b},
                     nullptr, &err),
              0)
        << err.toStdString();
    auto doc = probe::open(target);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    // The page is the picture plus 10 each way: 800 + 10 by 600 + 10. The size also proves that
    // the second picture was taken, as the first is only 100 x 100.
    EXPECT_EQ(probe::pageSize(*doc, 0), QSizeF(810, 610));
}

TEST(PdfCli, PdfToJpegAndTurn)
{
    TempFolder dir;
    const QString pdf = twoPagePdf(dir, QStringLiteral("skan.pdf"));
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("pdf-to-jpeg"), pdf}, &out, &err), 0) << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Standard output is one path a line in page order, numbered from 1 and placed beside the PDF.
    // The whole list is compared, so an extra line would fail too.
    EXPECT_EQ(lines, (QStringList{dir.file(QStringLiteral("skan_1.jpeg")), dir.file(QStringLiteral("skan_2.jpeg"))}));
    for (const QString& jpeg : lines) {   // 595 x 842 points at 300 dpi
        // 595 * 300 / 72 is 2479.17 and 842 * 300 / 72 is 3508.33; the tolerance of 1 accepts
        // rounding either way.
        EXPECT_NEAR(QImageReader(jpeg).size().width(), 2479, 1) << jpeg.toStdString();
        EXPECT_NEAR(QImageReader(jpeg).size().height(), 3508, 1) << jpeg.toStdString();
    }

    const QString turned = dir.file(QStringLiteral("obrocony.jpg"));
    // The first JPEG written above is the input here, so this step depends on the conversion
    // having succeeded.
    ASSERT_EQ(runCli({QStringLiteral("turn"), QStringLiteral("--op"), QStringLiteral("1"), lines.first(), turned},
                     nullptr, &err),
              0)
        << err.toStdString();
    // Operation 1 is a quarter turn, seen here as width and height changing places. The size does
    // not tell which way it turned.
    const QSize page = QImageReader(lines.first()).size();
    EXPECT_EQ(QImageReader(turned).size(), page.transposed());
}

TEST(PdfCli, ErrorsSayWhyAndWriteNothing)
{
    TempFolder dir;
    const QString fakeJpeg = dir.file(QStringLiteral("zepsuty.jpg"));
    const QString notes = dir.file(QStringLiteral("notatki.txt"));
    const QString picture = dir.file(QStringLiteral("ok.png"));
    ASSERT_TRUE(testsupport::writeAll(fakeJpeg, "to nie jest JPEG"));
    ASSERT_TRUE(testsupport::writeAll(notes, "tekst"));
    ASSERT_TRUE(probe::savePicture(picture, 50, 50));
    const QString out = dir.file(QStringLiteral("wynik.pdf"));
    const QString folderInTheWay = dir.file(QStringLiteral("folder.pdf"));
    // The folder inside makes the target a non-empty folder, which a file cannot replace.
    ASSERT_TRUE(QDir().mkpath(folderInTheWay + QStringLiteral("/x")));
    const QString missingFolder = dir.file(QStringLiteral("brak/wynik.pdf"));

    // An empty target skips the check for a leftover file, which the folder case needs because its
    // path exists from the start. In the first case a good picture comes before the broken one, so
    // failing on the second input must not leave a PDF holding the first.
    struct Case { QStringList args; QString target; const char* says; } cases[] = {
        {{"images-to-pdf", "--out", out, picture, fakeJpeg}, out, "not a readable picture"},
        {{"images-to-pdf", "--out", out, "--page", "3", picture}, out, "--page"},
        {{"images-to-pdf", "--out", missingFolder, picture}, missingFolder, "cannot be written"},
        {{"merge-pdf", "--out", out, picture, notes}, out, "not a PDF"},
        {{"merge-pdf", "--out", out, fakeJpeg}, out, "not a readable picture"},
        {{"merge-pdf", "--out", folderInTheWay, picture}, QString(), "jest otwarty w innym programie"},
        {{"pdf-to-jpeg", notes}, dir.file(QStringLiteral("notatki_1.jpeg")), "not a PDF"},
        {{"pdf-to-jpeg", dir.file(QStringLiteral("brak.pdf"))}, QString(), "no such file"},
        {{"turn", "--op", "1", fakeJpeg, dir.file(QStringLiteral("t.jpg"))}, dir.file(QStringLiteral("t.jpg")),
         "not a readable picture"},
        {{"turn", "--op", "7", picture, dir.file(QStringLiteral("t.jpg"))}, dir.file(QStringLiteral("t.jpg")), "--op"},
        {{"turn", "--op", "1", picture, dir.file(QStringLiteral("brak/t.jpg"))}, dir.file(QStringLiteral("brak/t.jpg")),
         "cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QByteArray stdOut, stdErr;
        EXPECT_NE(runCli(c.args, &stdOut, &stdErr), 0);
        // One line of ours (Qt may add its own start-up warnings).
        QStringList ours;
        for (const QString& line : QString::fromUtf8(stdErr).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("QStandardPaths:")))
                ours << line;
        // Stops here unless there is exactly one line, because first() below needs a non-empty
        // list.
        ASSERT_EQ(ours.size(), 1) << stdErr.toStdString();
        const QString message = ours.first();
        EXPECT_TRUE(message.startsWith(QLatin1String("skrytnik-cli: ")));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        if (!c.target.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.target));
        }
    }
    // The failed merge must leave the folder in its way, and what it holds, as they were.
    EXPECT_TRUE(QFileInfo(folderInTheWay + QStringLiteral("/x")).isDir());
    // Nothing half-written anywhere in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("notatki.txt"), QStringLiteral("ok.png"), QStringLiteral("zepsuty.jpg")}));
}

// A file that needs a password to open is refused with the usual message and no
// page written; one locked only by its owner's password opens for anyone and is
// converted. Neither leaves poppler's own lines on stderr.
TEST(PdfCli, PdfToJpegOfPasswordProtectedFiles)
{
    TempFolder dir;
    const QString plain = twoPagePdf(dir, QStringLiteral("jawny.pdf"));
    struct Case
    {
        const char* name;
        const char* userPassword;
        bool opens;
    };
    for (const Case& c : {Case{"zamkniety", "tajne", false}, Case{"wlasciciela", "", true}}) {
        SCOPED_TRACE(c.name);
        // Each case names its files after its own stem, so the two runs share a folder without one
        // finding the other's JPEGs.
        const QString stem = QString::fromLatin1(c.name);
        const QString pdf = dir.file(stem + QStringLiteral(".pdf"));
        ASSERT_TRUE(encryptedCopy(plain, pdf, c.userPassword));
        QByteArray out, err;
        const int rc = runCli({QStringLiteral("pdf-to-jpeg"), pdf}, &out, &err);
        const QStringList jpegs = {dir.file(stem + QStringLiteral("_1.jpeg")), dir.file(stem + QStringLiteral("_2.jpeg"))};
        if (c.opens) {
            EXPECT_EQ(rc, 0) << err.toStdString();
            EXPECT_EQ(QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), jpegs);
            // The size is compared exactly here: 2479.17 x 3508.33 comes out as 2479 x 3508.
            for (const QString& jpeg : jpegs)
                EXPECT_EQ(QImageReader(jpeg).size(), QSize(2479, 3508)) << jpeg.toStdString();
            EXPECT_TRUE(ourLines(err).isEmpty()) << err.toStdString();
        } else {
            EXPECT_NE(rc, 0);
            EXPECT_TRUE(out.isEmpty());
            // The whole list is compared, so a second line, such as one printed by the PDF
            // library, fails the test as surely as a wrong text.
            EXPECT_EQ(ourLines(err),
                      QStringList{QStringLiteral("skrytnik-cli: %1: not a PDF file (or protected by a password)").arg(pdf)});
            for (const QString& jpeg : jpegs)
                EXPECT_FALSE(QFile::exists(jpeg)) << jpeg.toStdString();
        }
    }
}
