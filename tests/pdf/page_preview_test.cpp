// Pages of PDF files drawn for previews: sizes as poppler itself reports the pages,
// bounded bitmaps for hostile page sizes, a sentence instead of a crash for bad files.
#include "PdfProbe.h"
#include "PreviewFixtures.h"
#include "TestFolders.h"
#include "pdf/PagePreview.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <thread>
#include <vector>

using testsupport::TempFolder;

namespace {

// Three pages of different sizes; the left half of each is red, the rest white.
QString threeSizes(const QString& path)
{
    const QList<QPageSize> sizes = {QPageSize(QPageSize::A4), QPageSize(QSizeF(210, 148), QPageSize::Millimeter),
                                    QPageSize(QSizeF(80, 300), QPageSize::Millimeter)};
    return previewfixture::writePdf(path, sizes) ? path : QString();
}

// A PDF written by hand, so that any page box can be tried: pages of w x h points (and
// extra keys such as /Rotate), each filled red edge to edge.
struct HandPage
{
    QByteArray w, h;
    QByteArray extra = {};
};
QString handMadePdf(const QString& path, const QList<HandPage>& pageList)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const int pages = int(pageList.size());
    auto object = [&](const QByteArray& body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        const HandPage& page = pageList.at(i);
        const QByteArray content = "1 0 0 rg 0 0 " + page.w + " " + page.h + " re f";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + page.w + " " + page.h + "] " + page.extra +
               " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>");
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return testsupport::writeAll(path, pdf) ? path : QString();
}

// A 600 x 800 point page covered by one JPEG picture stored as it is (DCTDecode), as
// scanners and our own pictures-to-PDF writer store scans.
QString jpegPagePdf(const QString& path, const QByteArray& jpeg, QSize size, const QByteArray& colorSpace)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const QByteArray content = "q 600 0 0 800 0 0 cm /Im0 Do Q";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /Im0 5 0 R >> >> "
           "/Contents 4 0 R >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(size.width()) + " /Height " +
           QByteArray::number(size.height()) + " /ColorSpace " + colorSpace +
           " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(jpeg.size()) + " >>\nstream\n" +
           jpeg + "\nendstream");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return testsupport::writeAll(path, pdf) ? path : QString();
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

// Mean difference of two pictures of one size, over all channels (0-255).
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

bool encryptedCopy(const QString& source, const QString& target)
{
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    QPDF pdf;
    pdf.processFile(sourceName.constData());
    QPDFWriter writer(pdf, targetName.constData());
    writer.setR6EncryptionParameters("haslo", "wlasciciel", true, true, true, true, true, true, qpdf_r3p_full, true);
    writer.write();
    return QFile::exists(target);
}

// The height poppler's own page size gives for width.
int popplerHeight(Poppler::Document& doc, int page, int width)
{
    const QSizeF size = probe::pageSize(doc, page);
    return int(std::lround(size.height() * width / size.width()));
}

} // namespace

// Every page is drawn exactly as wide as asked and as high as its own proportions,
// whatever size its neighbours have, and shows its own content.
TEST(PagePreview, PagesOfDifferentSizesFollowTheirOwnProportions)
{
    TempFolder dir;
    const QString pdf = threeSizes(dir.file(QStringLiteral("różne strony.pdf")));
    ASSERT_FALSE(pdf.isEmpty());
    auto doc = probe::open(pdf);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 3);
    EXPECT_EQ(pagepreview::pdfPageCount(pdf), 3);

    for (int width : {160, 800}) {
        for (int page = 1; page <= 3; ++page) {
            const pagepreview::Page shown = pagepreview::renderPdfPage(pdf, page, width);
            ASSERT_FALSE(shown.image.isNull()) << shown.error.toStdString();
            EXPECT_TRUE(shown.error.isEmpty());
            EXPECT_EQ(shown.page, page);
            EXPECT_EQ(shown.pages, 3);
            EXPECT_EQ(shown.image.width(), width) << "page " << page;
            EXPECT_NEAR(shown.image.height(), popplerHeight(*doc, page - 1, width), 1) << "page " << page;
            const int y = shown.image.height() / 2;
            EXPECT_TRUE(probe::near(shown.image.pixelColor(width / 4, y), Qt::red)) << "page " << page;
            EXPECT_TRUE(probe::near(shown.image.pixelColor(width * 3 / 4, y), Qt::white)) << "page " << page;
        }
    }
}

// A page turned by its /Rotate is shown upright: its width is the page's height.
TEST(PagePreview, TurnedPageIsShownUpright)
{
    TempFolder dir;
    const QString pdf = handMadePdf(dir.file("obrocona.pdf"), {{"400", "100", "/Rotate 90"}});
    ASSERT_FALSE(pdf.isEmpty());
    auto doc = probe::open(pdf);
    ASSERT_TRUE(doc);
    const pagepreview::Page shown = pagepreview::renderPdfPage(pdf, 1, 100);
    ASSERT_FALSE(shown.image.isNull()) << shown.error.toStdString();
    EXPECT_EQ(shown.image.width(), 100);
    EXPECT_EQ(shown.image.height(), popplerHeight(*doc, 0, 100));
    EXPECT_EQ(shown.image.height(), 400);
}

// Hostile page sizes and widths never ask for more than the bounded bitmap, and what is
// drawn is still the page.
TEST(PagePreview, HugePagesAndWidthsAreBounded)
{
    TempFolder dir;
    const QString pdf = handMadePdf(dir.file("ogromne.pdf"), {{"14400", "14400"}, {"1", "1000000"}, {"1000000", "1"}, {"0.01", "0.01"}});
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_EQ(pagepreview::pdfPageCount(pdf), 4);
    struct Case
    {
        int page;
        int width;
    };
    for (const Case c : {Case{1, 1000000}, Case{2, 160}, Case{2, 4000}, Case{3, 4000}, Case{4, 4000},
                         Case{1, 0}, Case{1, -5}}) {
        const pagepreview::Page shown = pagepreview::renderPdfPage(pdf, c.page, c.width);
        ASSERT_FALSE(shown.image.isNull()) << c.page << " " << c.width << " " << shown.error.toStdString();
        EXPECT_GE(shown.image.width(), 1);
        EXPECT_LE(shown.image.width(), pagepreview::kMaxWidth);
        EXPECT_LE(shown.image.height(), pagepreview::kMaxHeight);
        EXPECT_LE(qint64(shown.image.width()) * shown.image.height(), pagepreview::kMaxPixels);
        EXPECT_TRUE(probe::near(shown.image.pixelColor(0, 0), Qt::red)) << c.page << " " << c.width;
    }
    EXPECT_EQ(pagepreview::renderPdfPage(pdf, 1, 1000000).image.size(), QSize(4000, 4000));
}

TEST(PagePreview, FittedSizeKeepsProportionsWithinTheBounds)
{
    struct Case
    {
        QSizeF page;
        int width;
        QSize expected;
    };
    const Case cases[] = {
        {QSizeF(595, 842), 160, QSize(160, 226)},
        {QSizeF(842, 595), 160, QSize(160, 113)},
        {QSizeF(100, 100), 0, QSize(1, 1)},
        {QSizeF(100, 100), 99999, QSize(4000, 4000)},
        {QSizeF(100, 2000), 1000, QSize(800, 16000)},     // height bound
        {QSizeF(1000, 1000), 4000, QSize(4000, 4000)},
        {QSizeF(1000, 1500), 4000, QSize(4000, 6000)},    // exactly the pixel bound
        {QSizeF(1000, 2000), 4000, QSize(3464, 6928)},    // pixel bound
        {QSizeF(1, 1e9), 160, QSize(1, 16000)},
        {QSizeF(0, 100), 160, QSize()},
        {QSizeF(100, -1), 160, QSize()},
        {QSizeF(qQNaN(), 100), 160, QSize()},
    };
    for (const Case& c : cases) {
        const QSize got = pagepreview::fittedSize(c.page, c.width);
        EXPECT_EQ(got, c.expected) << c.page.width() << "x" << c.page.height() << " at " << c.width << ": got "
                                   << got.width() << "x" << got.height();
    }
}

// A damaged file, a file that is no PDF, a missing one, one locked by a password and a
// page that is not there: no image, no page count and one sentence why.
TEST(PagePreview, UnreadableFilesGiveAReasonNotACrash)
{
    TempFolder dir;
    const QString good = threeSizes(dir.file("dobry.pdf"));
    ASSERT_FALSE(good.isEmpty());
    QByteArray bytes = testsupport::readAll(good);
    const QString cut = dir.file("uciety.pdf");
    ASSERT_TRUE(testsupport::writeAll(cut, bytes.left(200)));
    const QString garbage = dir.file("smieci.pdf");
    ASSERT_TRUE(testsupport::writeAll(garbage, "%PDF-1.4\n" + QByteArray(5000, '\x97') + "\n%%EOF\n"));
    const QString text = dir.file("notatka.txt");
    ASSERT_TRUE(testsupport::writeAll(text, "To nie jest PDF.\n"));
    const QString locked = dir.file("haslo.pdf");
    ASSERT_TRUE(encryptedCopy(good, locked));

    struct Case
    {
        QString path;
        const char* why;   // expected reason, or nullptr for any
    };
    const Case cases[] = {
        {cut, nullptr},
        {garbage, nullptr},
        {text, "Plik PDF jest uszkodzony lub nie jest plikiem PDF."},
        {dir.file("nie-ma.pdf"), "Nie znaleziono pliku."},
        {locked, "Plik PDF jest chroniony hasłem."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pagepreview::pdfPageCount(c.path), 0) << c.path.toStdString();
        const pagepreview::Page shown = pagepreview::renderPdfPage(c.path, 1, 160);
        EXPECT_TRUE(shown.image.isNull()) << c.path.toStdString();
        EXPECT_FALSE(shown.error.isEmpty()) << c.path.toStdString();
        EXPECT_FALSE(shown.error.contains(QLatin1Char('\n')));
        if (c.why) {
            EXPECT_EQ(shown.error, QString::fromUtf8(c.why)) << c.path.toStdString();
        }
    }
    for (int page : {0, 4, -1}) {
        const pagepreview::Page shown = pagepreview::renderPdfPage(good, page, 160);
        EXPECT_TRUE(shown.image.isNull()) << page;
        EXPECT_EQ(shown.error, QStringLiteral("Plik PDF nie ma takiej strony.")) << page;
        EXPECT_EQ(shown.pages, 3);
    }
}

// Several threads drawing pages of one file at once get what one thread gets.
TEST(PagePreview, ThreadsDrawingAtOnceGetTheSamePages)
{
    TempFolder dir;
    const QString pdf = threeSizes(dir.file("watki.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    std::vector<QImage> alone;
    for (int page = 1; page <= 3; ++page)
        alone.push_back(pagepreview::renderPdfPage(pdf, page, 300).image);
    std::vector<QImage> together(12);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < 12; i += 4)
                together[size_t(i)] = pagepreview::renderPdfPage(pdf, i % 3 + 1, 300).image;
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(together[size_t(i)], alone[size_t(i % 3)]) << i;
}

// A scan's JPEG drawn small is decoded at a fraction of its size first; the page must
// look as poppler draws it from every pixel (colour and grey pictures), and a picture
// whose bytes are not what its dictionary says still gives a page.
TEST(PagePreview, ScannedPagesDrawnSmallLookAsPopplerDrawsThem)
{
    TempFolder dir;
    QImage colour = probe::picture(1600, 2000, Qt::red, true);
    {
        QPainter p(&colour);
        QLinearGradient g(0, 0, 1600, 0);
        g.setColorAt(0, QColor(255, 255, 255, 0));
        g.setColorAt(1, QColor(0, 0, 0, 160));
        p.fillRect(colour.rect(), g);
        p.setPen(QPen(Qt::black, 6));
        for (int x = 0; x < 1600; x += 50)
            p.drawLine(x, 0, x, 2000);
    }
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    struct Case
    {
        const char* name;
        QByteArray jpeg;
        QSize size;
        QByteArray space;
    };
    const Case cases[] = {
        {"kolor.pdf", jpegOf(colour), colour.size(), "/DeviceRGB"},
        {"szary.pdf", jpegOf(grey), grey.size(), "/DeviceGray"},
    };
    for (const Case& c : cases) {
        const QString pdf = jpegPagePdf(dir.file(c.name), c.jpeg, c.size, c.space);
        ASSERT_FALSE(pdf.isEmpty());
        auto doc = probe::open(pdf);
        ASSERT_TRUE(doc);
        for (int width : {150, 300, 600}) {
            const pagepreview::Page shown = pagepreview::renderPdfPage(pdf, 1, width);
            ASSERT_FALSE(shown.image.isNull()) << shown.error.toStdString();
            const double dpi = 72.0 * width / 600;
            const QImage reference = probe::render(*doc, 0, dpi);
            ASSERT_EQ(shown.image.size(), reference.size()) << c.name << " " << width;
            EXPECT_LT(meanDifference(shown.image, reference), 6.0) << c.name << " " << width;
        }
    }

    // A JPEG of another size than the dictionary says, and bytes that are no JPEG.
    const QString wrongSize = jpegPagePdf(dir.file("rozmiar.pdf"), jpegOf(colour), QSize(800, 1000), "/DeviceRGB");
    QByteArray broken = jpegOf(colour);
    broken.replace(600, 4000, QByteArray(4000, '\x11'));
    const QString damaged = jpegPagePdf(dir.file("zepsuty.pdf"), broken, colour.size(), "/DeviceRGB");
    const QString notJpeg = jpegPagePdf(dir.file("nie-jpeg.pdf"), QByteArray(50000, '\x42'), colour.size(), "/DeviceRGB");
    for (const QString& pdf : {wrongSize, damaged, notJpeg}) {
        const pagepreview::Page shown = pagepreview::renderPdfPage(pdf, 1, 150);
        EXPECT_EQ(shown.image.size(), QSize(150, 200)) << pdf.toStdString();
    }
}
