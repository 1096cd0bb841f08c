// Searchable PDF files: the recognised text lies invisibly over each picture, each word
// over its place, and the page looks as it did without it.
#include "PdfProbe.h"
#include "TestFolders.h"
#include "attachments/ImagesToPdf.h"
#include "pdf/ReportFonts.h"
#include "textread/PdfTextLayer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

struct Word
{
    QString text;
    QPoint baseline;   // in the picture's pixels
    QRectF pixels;     // where it was drawn
};

// An A4 scan at 300 dpi with two large words far apart.
QImage scanWithWords(QList<Word>& words)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    QFont font = reportfonts::font(QStringLiteral("Tahoma"), 14);
    font.setPixelSize(110);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(font);
    const QFontMetrics metrics(font, &image);
    for (Word& w : words) {
        p.drawText(w.baseline, w.text);
        w.pixels = QRectF(metrics.boundingRect(w.text)).translated(w.baseline);
    }
    return image;
}

// The box poppler gives the word (page points, from the top left); null when none.
QRectF foundBox(Poppler::Document& doc, const QString& word)
{
    for (const auto& box : doc.page(0)->textList())
        if (box->text().contains(word, Qt::CaseInsensitive))
            return box->boundingBox();
    return {};
}

TEST(SearchablePdf, WordsAreFoundWhereThePictureShowsThemAndThePageLooksTheSame)
{
    TempFolder dir;
    QList<Word> words{{QStringLiteral("FAKTURA"), QPoint(300, 500), {}},
                      {QStringLiteral("Rozliczenie"), QPoint(1100, 2900), {}}};
    const QImage scan = scanWithWords(words);
    ASSERT_TRUE(scan.save(dir.file("skan.png")));

    ImagesToPdf plain;
    plain.SourceList = {dir.file("skan.png")};
    ASSERT_TRUE(plain.WriteImagesPdf(-1, true, dir.file("plain.pdf")));
    ImagesToPdf searchable;
    searchable.SourceList = plain.SourceList;
    PdfTextLayer layer;
    layer.attachTo(searchable);
    ASSERT_TRUE(searchable.WriteImagesPdf(-1, true, dir.file("searchable.pdf"))) << searchable.LastError.toStdString();

    auto without = probe::open(dir.file("plain.pdf"));
    auto with = probe::open(dir.file("searchable.pdf"));
    ASSERT_TRUE(without && with);
    EXPECT_TRUE(probe::pageText(*without, 0).isEmpty());
    const QSizeF page = probe::pageSize(*with, 0);
    for (const Word& w : words) {
        SCOPED_TRACE(w.text.toStdString());
        const QRectF box = foundBox(*with, w.text);
        ASSERT_FALSE(box.isNull()) << "text of the page: " << probe::pageText(*with, 0).toStdString();
        // The scan fills the A4 page (less a thin border): a pixel's place is its share of the page.
        const QPointF expected(w.pixels.center().x() / scan.width() * page.width(),
                               w.pixels.center().y() / scan.height() * page.height());
        EXPECT_NEAR(box.center().x(), expected.x(), 10.0);
        EXPECT_NEAR(box.center().y(), expected.y(), 10.0);
        // The invisible font is stretched to the word: roughly its width, not the letters'.
        const double width = w.pixels.width() / scan.width() * page.width();
        EXPECT_NEAR(box.width(), width, width * 0.2);
    }
    EXPECT_EQ(probe::render(*with, 0, 50), probe::render(*without, 0, 50)) << "the text is invisible";
}

TEST(SearchablePdf, TheCommandLineMakesSearchablePagesOnRequestOnly)
{
    TempFolder dir;
    QList<Word> words{{QStringLiteral("UMOWA"), QPoint(400, 700), {}}};
    ASSERT_TRUE(scanWithWords(words).save(dir.file("umowa.jpg"), nullptr, 90));
    QByteArray err;
    ASSERT_EQ(testsupport::runCli({"images-to-pdf", "--searchable", "--out", dir.file("s.pdf"), dir.file("umowa.jpg")},
                                  nullptr, &err),
              0)
        << err.toStdString();
    ASSERT_EQ(testsupport::runCli({"images-to-pdf", "--out", dir.file("p.pdf"), dir.file("umowa.jpg")}), 0);
    auto searchable = probe::open(dir.file("s.pdf"));
    auto plain = probe::open(dir.file("p.pdf"));
    ASSERT_TRUE(searchable && plain);
    EXPECT_TRUE(probe::pageText(*searchable, 0).contains("UMOWA")) << probe::pageText(*searchable, 0).toStdString();
    EXPECT_TRUE(probe::pageText(*plain, 0).isEmpty());
}

} // namespace
