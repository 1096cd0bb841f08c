/*
 * Draws documents with PDFManager, saves them and reads them back through Poppler to compare text,
 * page sizes, fonts and pixels. The measuring and page-break tests work on an open document and
 * need no file. The calls keep one order: page size, frame texts and document information are set
 * before BeginDocument, fonts are asked for after it, and SaveToFile ends the document. Further
 * tests append existing files, convert pages to JPEG and check what a failed save leaves behind,
 * with RecordingDialogs catching messages that would otherwise reach the user.
 */
#include "PdfProbe.h"
#include "TestFolders.h"
#include "base/UserDialogs.h"
#include "pdf/PDFManager.h"
#include "pdf/ReportFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Stands in for the user's dialogs: it keeps the text of each message and answers questions as if
// the user had backed out, so no test waits for a click.
class RecordingDialogs final : public UserDialogs
{
public:
    // The object installs itself and must live as long as the code that may show a dialog. The
    // destructor installs null rather than the previous dialogs, so use one at a time.
    RecordingDialogs() { UserDialogs::install(this); }
    ~RecordingDialogs() override { UserDialogs::install(nullptr); }
    void showMessage(const QString& text, const QString&) override { messages << text; }
    Answer ask(const QString&, const QString&) override { return Cancel; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList messages;
};

// A document whose pages carry the given words, one page each.
bool writeWordPages(const QString& path, const QStringList& words, double widthCm = 21.0, double heightCm = 29.7)
{
    PDFManager pdf;
    // The size has to be in place before BeginDocument, which already creates the first page.
    pdf.pageWidthCm = widthCm;
    pdf.pageHeightCm = heightCm;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    for (qsizetype i = 0; i < words.size(); ++i) {
        // BeginDocument has made page one, so a new page is needed only from the second word on.
        // Two words give two pages; an empty list still gives one blank page.
        if (i > 0)
            pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
        pdf.DrawTextBox(font, words.at(i), 0, 50, 50, 300, 100, 14, true, false);
    }
    return pdf.SaveToFile(path);
}

// Gives one entry a page, blank pages included, so comparing the list checks page count and order
// at once.
QStringList pageTexts(Poppler::Document& doc)
{
    QStringList texts;
    for (int i = 0; i < doc.numPages(); ++i)
        texts << probe::pageText(doc, i);
    return texts;
}

} // namespace

TEST(PDFManager, DrawnReportReadsBackWithFramesFontsAndInformation)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("raport.pdf"));
    PDFManager pdf;
    // The frame texts are set before BeginDocument(true), which asks for the header and footer.
    // #NR_STRONY# is replaced with the number of the page it stands on.
    pdf.footerText = QStringLiteral("Skrytnik – stopka");
    pdf.pageText = QStringLiteral("Strona #NR_STRONY#");
    pdf.headerText = QStringLiteral("Zażółć gęślą jaźń");
    pdf.info.author = QStringLiteral("Anna Kowalska");
    pdf.info.title = QStringLiteral("Raport dokumentów");
    pdf.info.subject = QStringLiteral("Program Skrytnik");
    pdf.info.keywords = QStringLiteral("faktury, umowy");
    pdf.BeginDocument(true);
    // The default page is A4 in whole points: 21 cm is 595.28 and 29.7 cm is 841.89, rounded to
    // 595 and 842.
    EXPECT_EQ(pdf.PageWidth(), 595);
    EXPECT_EQ(pdf.PageHeight(), 842);

    const int bold = pdf.SetFont(QStringLiteral("Tahoma, bold"), QString());
    const int regular = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    // Half a centimetre, about 14.17 points, below the top margin. It serves both as the start of
    // the first page and as the place where rows resume after a page break.
    const double top = pdf.TopMargin() + PDFManager::CmToPt(0.5);
    double y = top;
    // DrawTextBox returns the height it used, so y moves on by what the text really took, not by
    // the 100 points offered.
    y += pdf.DrawTextBox(bold, QStringLiteral("Tytuł raportu"), 0, pdf.LeftMargin(), y, pdf.PrintableWidth(), 100,
                         14, true, false);
    // Enough rows to need a second page; each placed with the page-break rule.
    for (int row = 1; row <= 60; ++row) {
        const QString text = QStringLiteral("Wiersz%1 łódź").arg(row);
        // PlaceBlock measures the text and returns y unchanged, or top after starting a page. It
        // must come before the drawing and get the same text, width, font and size, or the break
        // would be decided for a different height.
        y = pdf.PlaceBlock(y, top, text, pdf.PrintableWidth(), regular, 10, 1, true);
        // The next row starts after this one's height plus 1 mm, which is about 2.83 points.
        y += pdf.DrawTextBox(regular, text, 0, pdf.LeftMargin(), y, pdf.PrintableWidth(), 100, 10, true, false) +
             PDFManager::MmToPt(1);
    }
    ASSERT_TRUE(pdf.SaveToFile(path));
    // Saving closes the document, so more drawing needs a new BeginDocument.
    EXPECT_FALSE(pdf.documentOpen());

    auto doc = probe::open(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(probe::pageSize(*doc, i).width(), 595, 0.5);
        EXPECT_NEAR(probe::pageSize(*doc, i).height(), 842, 0.5);
    }
    // Reading order: header, title, rows in order, footer with its own page number.
    const QString first = probe::pageText(*doc, 0);
    const QString second = probe::pageText(*doc, 1);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Zażółć gęślą jaźń Tytuł raportu Wiersz1 łódź Wiersz2 łódź"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Skrytnik – stopka")));
    EXPECT_TRUE(first.contains(QStringLiteral("Strona 1")));
    EXPECT_TRUE(second.contains(QStringLiteral("Strona 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Wiersz60 łódź")));
    EXPECT_TRUE(second.startsWith(QStringLiteral("Zażółć gęślą jaźń Wiersz")));
    // Every row exactly once, in order, across both pages.
    QStringList rows;
    // A row is two words, "Wiersz7" and "łódź", and only the first is kept. A row lost at the page
    // break would give 59 entries and one drawn on both pages 61.
    for (const QString& word : probe::pageWords(*doc, 0) + probe::pageWords(*doc, 1))
        if (word.startsWith(QStringLiteral("Wiersz")))
            rows << word;
    ASSERT_EQ(rows.size(), 60);
    for (int row = 1; row <= 60; ++row)
        EXPECT_EQ(rows.at(row - 1), QStringLiteral("Wiersz%1").arg(row));

    const auto fonts = doc->fonts();
    ASSERT_FALSE(fonts.isEmpty());
    for (const auto& font : fonts) {
        EXPECT_TRUE(font.isEmbedded()) << font.name().toStdString();
        EXPECT_TRUE(font.isSubset()) << font.name().toStdString();
        // The name is checked only where Tahoma itself could be loaded; elsewhere another font
        // takes its place, but it must still be embedded and cut down to the characters used.
        if (reportfonts::tahomaLoaded()) {
            EXPECT_TRUE(font.name().contains(QStringLiteral("Tahoma"))) << font.name().toStdString();
        }
    }
    EXPECT_EQ(doc->info(QStringLiteral("Author")), QStringLiteral("Anna Kowalska"));
    EXPECT_EQ(doc->info(QStringLiteral("Title")), QStringLiteral("Raport dokumentów"));
    EXPECT_EQ(doc->info(QStringLiteral("Subject")), QStringLiteral("Program Skrytnik"));
    EXPECT_EQ(doc->info(QStringLiteral("Keywords")), QStringLiteral("faktury, umowy"));
}

TEST(PDFManager, BlockThatExactlyFillsThePageStays)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    // The lowest point a block may reach. Touching it is allowed; going past it starts a page.
    const double limit = pdf.PageHeight() - pdf.BottomMargin();
    // The rule is y + height > limit. With y = limit - 100, a height of 100 stays and 100.01 moves
    // on. A block of no height also moves if y itself is already past the limit.
    struct Case { double y, height; bool newPage; } cases[] = {
        {limit - 100, 100, false},       // ends exactly at the bottom margin
        {limit - 100, 99.5, false},
        {limit - 100, 100.01, true},
        {limit, 0, false},
        {limit + 1, 0, true},
    };
    // BeginDocument counts as page one. The number then grows only for cases that expect a new
    // page, so a page added without being reported is noticed.
    int pages = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(pdf.NewPageIfNeeded(c.y, c.height, false), c.newPage) << c.y << " + " << c.height;
        pages += c.newPage ? 1 : 0;
        EXPECT_EQ(pdf.PageCount(), pages);
    }
    // PlaceBlock moves to the top only when it started a page.
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    // PlaceBlock takes the text, not a height, so the test measures it first and puts y where the
    // block ends exactly on the limit.
    const double h = pdf.TextBlockHeight(font, QStringLiteral("x"), 200, 10);
    // The argument after the font size is extra room wanted below the text. With 0 the block just
    // fits and y comes back; with 1, on the next line, it no longer fits and the result is the
    // given top, 40.
    EXPECT_DOUBLE_EQ(pdf.PlaceBlock(limit - h, 40, QStringLiteral("x"), 200, font, 10, 0, false), limit - h);
    EXPECT_DOUBLE_EQ(pdf.PlaceBlock(limit - h, 40, QStringLiteral("x"), 200, font, 10, 1, false), 40);
    EXPECT_EQ(pdf.PageCount(), pages + 1);
}

TEST(PDFManager, PageFrameVariants)
{
    // An empty header also removes the rule under it, while hiding the number leaves the rest of
    // the footer in place.
    struct Case { const char* header; bool showNumber; bool expectHeader; bool expectNumber; } cases[] = {
        {"", true, false, true},
        {"Nagłówek", true, true, true},
        {"Nagłówek", false, true, false},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const QString path = dir.file(QStringLiteral("ramka.pdf"));
        PDFManager pdf;
        pdf.headerText = QString::fromUtf8(c.header);
        pdf.footerText = QStringLiteral("Stopka");
        pdf.pageText = QStringLiteral("Strona #NR_STRONY#");
        pdf.showPageNumber = c.showNumber;
        pdf.BeginDocument(true);
        // The margins are read while the document is open, after BeginDocument has seen the header
        // text, and give the heights at which the rules are expected.
        const double topRule = pdf.TopMargin();
        const double bottomRule = pdf.PageHeight() - pdf.BottomMargin();
        ASSERT_TRUE(pdf.SaveToFile(path));

        auto doc = probe::open(path);
        ASSERT_TRUE(doc);
        const QString text = probe::pageText(*doc, 0);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.contains(QStringLiteral("Nagłówek")), c.expectHeader);
        EXPECT_EQ(text.contains(QStringLiteral("Strona 1")), c.expectNumber);
        EXPECT_TRUE(text.contains(QStringLiteral("Stopka")));
        // The grey rules, looked for in the middle of the page width at 4 px a point.
        const QImage page = probe::render(*doc, 0, 288);
        // Looks at seven pixel rows around the expected height, three either side, so a rule
        // shifted by less than a point is still found. At 4 pixels a point, yPt = 50 means rows
        // 197 to 203.
        auto greyAt = [&](double yPt) {
            for (int dy = -3; dy <= 3; ++dy) {
                const QColor c = page.pixelColor(page.width() / 2, int(yPt * 4) + dy);
                // A red value under 230 rules out white paper, and red close to blue rules out
                // coloured marks. Dark text would pass too, so the column looked at must be free
                // of letters at that height.
                if (c.red() < 230 && std::abs(c.red() - c.blue()) < 10)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(greyAt(bottomRule));
        // The top rule must be absent when there is no header, not merely lack its text.
        EXPECT_EQ(greyAt(topRule), c.expectHeader);
    }
}

TEST(PDFManager, HeaderCharactersUnusedByTheFooterAreEmbedded)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("znaki.pdf"));
    PDFManager pdf;
    pdf.footerText = QStringLiteral("abc");
    pdf.pageText = QStringLiteral("#NR_STRONY#");
    // The header shares no letter with the footer, so embedding just the footer's characters would
    // leave these out of the file.
    pdf.headerText = QStringLiteral("ŻŹĆŃĄŚŁĘÓ");
    pdf.BeginDocument(true);
    ASSERT_TRUE(pdf.SaveToFile(path));
    auto doc = probe::open(path);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(probe::pageText(*doc, 0).contains(QStringLiteral("ŻŹĆŃĄŚŁĘÓ")));
    for (const auto& font : doc->fonts())
        EXPECT_TRUE(font.isEmbedded());
}

TEST(PDFManager, WrappingCountsLinesAndTheBoxCutsTheRest)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("zawijanie.pdf"));
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    const double lh = pdf.LineHeight(font, 10);
    EXPECT_GT(lh, 9.0);
    EXPECT_LT(lh, 14.0);
    const QString longText = QStringLiteral("alfa beta gamma delta epsilon zeta eta theta jota kappa lambda mi");
    // Wide enough for three words and one point more, so the first line ends after "gamma" and the
    // twelve words need at least four lines.
    const double width = pdf.TextWidth(font, QStringLiteral("alfa beta gamma"), 10) + 1;

    const double needed = pdf.TextBlockHeight(font, longText, width, 10);
    // Heights are whole multiples of the line height; rounding removes the small error of dividing
    // two doubles.
    const int lines = qRound(needed / lh);
    EXPECT_GE(lines, 4);
    // A box height of 0 means no limit. The height drawn must equal the height measured, because
    // page breaks are decided from the measured one.
    EXPECT_DOUBLE_EQ(pdf.DrawTextBox(font, longText, 0, 40, 40, width, 0, 10, true, false), needed);
    // Explicit line breaks count as lines; an empty text is one line.
    EXPECT_DOUBLE_EQ(pdf.TextBlockHeight(font, QStringLiteral("a\r\nb\r\nc"), 300, 10), 3 * lh);
    // An empty text still takes a line, so a blank entry keeps its place in a column.
    EXPECT_DOUBLE_EQ(pdf.TextBlockHeight(font, QString(), 300, 10), lh);
    // A box two lines high shows two lines only.
    EXPECT_DOUBLE_EQ(pdf.DrawTextBox(font, QStringLiteral("uno dos tres cuatro cinco seis siete ocho"), 0, 40, 300,
                                     width, 2 * lh, 10, true, false),
                     2 * lh);
    // Without wrapping the text stays on one line.
    EXPECT_DOUBLE_EQ(pdf.DrawTextBox(font, longText, 0, 40, 400, width, 0, 10, false, false), lh);
    ASSERT_TRUE(pdf.SaveToFile(path));

    auto doc = probe::open(path);
    ASSERT_TRUE(doc);
    const QString text = probe::pageText(*doc, 0);
    // The wrapped lines read back joined by single spaces, so the full text matches only if
    // wrapping lost no word.
    EXPECT_TRUE(text.startsWith(longText)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("uno dos tres")));
    // "ocho" is the last word and would fall below the second line, where the box ends.
    EXPECT_FALSE(text.contains(QStringLiteral("ocho")));
    // Every wrapped line of the first box lies inside the box width.
    for (const auto& box : doc->page(0)->textList())
        if (box->boundingBox().top() < 200) {
            // The limit of 200 picks the box drawn at y = 40. The ones at 300 and 400 are left
            // out, the last because it runs past the width on purpose. 40 is the left edge, and
            // half a point allows for rounding.
            EXPECT_LE(box->boundingBox().right(), 40 + width + 0.5) << box->text().toStdString();
        }
}

TEST(PDFManager, ShrinkToFitStopsAtFivePoints)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    const QString text = QStringLiteral("Data wystawienia");
    // The text's width at the full 12 points, from which the box widths below are derived.
    const double natural = pdf.TextWidth(font, text, 12);
    // In the second case the box fits the text at 9 points with 0.1 to spare, so 12, 11 and 10 are
    // tried and found too wide before 9 fits. In the third nothing fits, and the text is drawn at
    // 5 although it overflows.
    struct Case { double boxWidth; double expectedSize; } cases[] = {
        {natural + 1, 12},                           // fits: unchanged
        {pdf.TextWidth(font, text, 9) + 0.1, 9},     // one point at a time until it fits
        {1, 5},                                      // never below 5 points
    };
    for (const auto& c : cases) {
        // Wrapping is off and shrinking on, so the result is the height of one line at the reduced
        // size, not at the 12 points asked for.
        const double used = pdf.DrawTextBox(font, text, 1, 40, 40, c.boxWidth, 100, 12, false, true);
        EXPECT_DOUBLE_EQ(used, pdf.LineHeight(font, c.expectedSize)) << c.boxWidth;
        // The reduced size stays in fontSize after the call, where a caller can read which size
        // was used.
        EXPECT_DOUBLE_EQ(pdf.fontSize, c.expectedSize);
    }
}

TEST(PDFManager, FontDescriptionsAndCache)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    // Styles may be given in English or Polish, mixed and with spaces around them; bold and italic
    // together become one style. Wingdings is registered with a different ending from the text
    // fonts.
    struct Case { const char* fontText; const char* styled; } cases[] = {
        {"Tahoma", "Tahoma"},
        {" Tahoma , bold", "Tahoma [Bold]"},
        {"Tahoma, pochylenie", "Tahoma [Italic]"},
        {"Tahoma, pogrubienie, italic", "Tahoma [BoldItalic]"},
        {"Wingdings", "Wingdings {0}"},
    };
    for (const auto& c : cases) {
        const int id = pdf.SetFont(QString::fromUtf8(c.fontText), QStringLiteral("abc"), Qt::blue);
        EXPECT_EQ(pdf.registeredFonts().at(id), QString::fromUtf8(c.styled)) << c.fontText;
        // Same description, other characters and no colour: the id must not change, so neither of
        // those may be part of what the cache looks up.
        EXPECT_EQ(pdf.SetFont(QString::fromUtf8(c.fontText), QStringLiteral("xyz")), id) << "cached: " << c.fontText;
        EXPECT_EQ(pdf.fontSize, 10.0);
    }
    // Ten calls to SetFont were made for five descriptions, so a cache that missed would show more
    // entries.
    EXPECT_EQ(pdf.registeredFonts().size(), 5);
    // Font ids belong to one document; ask for them again after BeginDocument instead of keeping
    // old ones.
    pdf.BeginDocument(false);   // a new document starts with an empty cache
    EXPECT_TRUE(pdf.registeredFonts().isEmpty());
}

TEST(PDFManager, NormaliseLineBreaks)
{
    // The choice is made for the whole text: a single CR LF anywhere leaves the lone line feeds as
    // they are, as the second case shows.
    struct Case { const char* in; const char* out; } cases[] = {
        {"a\nb\nc", "a\r\nb\r\nc"},
        {"a\r\nb\nc", "a\r\nb\nc"},   // already has CR LF: left alone
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFManager::NormaliseLineBreaks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    // 2.54 cm and 25.4 mm are both one inch, which is 72 points.
    EXPECT_NEAR(PDFManager::CmToPt(2.54), 72.0, 1e-9);
    EXPECT_NEAR(PDFManager::MmToPt(25.4), 72.0, 1e-9);
}

TEST(PDFManager, AppendedFilesFollowInOrderAfterDroppingTheEmptyFirstPage)
{
    TempFolder dir;
    const QString a = dir.file(QStringLiteral("a.pdf"));
    const QString b = dir.file(QStringLiteral("b.pdf"));
    const QString notPdf = dir.file(QStringLiteral("notatka.pdf"));
    ASSERT_TRUE(writeWordPages(a, {QStringLiteral("Alfa1"), QStringLiteral("Alfa2")}));
    // A page of 10 x 15 cm, unlike the A4 pages of the first file, shows later whether appended
    // pages keep their own size.
    ASSERT_TRUE(writeWordPages(b, {QStringLiteral("Beta1")}, 10.0, 15.0));
    ASSERT_TRUE(testsupport::writeAll(notPdf, "to nie jest PDF\n"));

    const QString merged = dir.file(QStringLiteral("scalony.pdf"));
    PDFManager pdf;
    pdf.BeginDocument(false);
    EXPECT_EQ(pdf.PageCount(), 1);
    // Dropping the first page does nothing while it is the only one, so the document never becomes
    // empty. The page can go once others have been added.
    pdf.DropFirstPage();   // the only page stays
    EXPECT_EQ(pdf.PageCount(), 1);
    EXPECT_TRUE(pdf.AppendPdfFile(a));
    // A file that cannot be read is refused without adding a page, and the document stays usable
    // for the next append.
    EXPECT_FALSE(pdf.AppendPdfFile(notPdf));
    EXPECT_FALSE(pdf.AppendPdfFile(dir.file(QStringLiteral("brak.pdf"))));
    EXPECT_TRUE(pdf.AppendPdfFile(b));
    // The blank page, two from the first file, none from the two refused and one from the second:
    // 1 + 2 + 0 + 1 = 4.
    EXPECT_EQ(pdf.PageCount(), 4);
    QFile::remove(b);   // appended content is held, not re-read at save
    pdf.DropFirstPage();
    EXPECT_EQ(pdf.PageCount(), 3);
    ASSERT_TRUE(pdf.SaveToFile(merged));

    auto doc = probe::open(merged);
    ASSERT_TRUE(doc);
    EXPECT_EQ(pageTexts(*doc), (QStringList{QStringLiteral("Alfa1"), QStringLiteral("Alfa2"), QStringLiteral("Beta1")}));
    EXPECT_NEAR(probe::pageSize(*doc, 0).width(), 595, 0.5);
    // 10 cm is 283.46 points and 15 cm is 425.20; the tolerance of 1 allows whole-point page
    // sizes.
    EXPECT_NEAR(probe::pageSize(*doc, 2).width(), PDFManager::CmToPt(10.0), 1.0);
    EXPECT_NEAR(probe::pageSize(*doc, 2).height(), PDFManager::CmToPt(15.0), 1.0);
    for (const auto& font : doc->fonts())
        EXPECT_TRUE(font.isEmbedded());
}

TEST(PDFManager, TargetThatCannotBeReplacedIsReportedToTheCallerAndLeftAlone)
{
    TempFolder dir;
    // Declared before the PDFManager, so it is destroyed after it and is in place for the whole of
    // its life.
    RecordingDialogs dialogs;
    // A folder of that name cannot be replaced by a file.
    const QString blocked = dir.file(QStringLiteral("zajety.pdf"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    PDFManager pdf;
    pdf.BeginDocument(false);
    pdf.DrawTextBox(pdf.SetFont(QStringLiteral("Tahoma"), {}), QStringLiteral("x"), 0, 40, 40, 100, 20, 10, true, false);
    EXPECT_FALSE(pdf.SaveToFile(blocked));
    EXPECT_FALSE(pdf.documentOpen());   // released in every case
    // The drawing floor shows nothing; the window or command that asked tells the user.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    // The message reaches the caller through lastError() with the full target path in it.
    EXPECT_EQ(pdf.lastError(),
              QStringLiteral("Plik [%1] jest otwarty w innym programie. Zamknij program i ponownie uruchom funkcję.")
                  .arg(blocked));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());

    // A missing folder: no file, no stray temporary file, and no "open elsewhere" message.
    dialogs.messages.clear();
    // The same object can start again after a failed save.
    pdf.BeginDocument(false);
    EXPECT_FALSE(pdf.SaveToFile(dir.file(QStringLiteral("brak/raport.pdf"))));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Empty here also proves that the message of the earlier failure is not carried over into this
    // one.
    EXPECT_TRUE(pdf.lastError().isEmpty());

    // An existing file is replaced whole; nothing else is left in the folder.
    const QString existing = dir.file(QStringLiteral("stary.pdf"));
    ASSERT_TRUE(testsupport::writeAll(existing, "stara treść"));
    ASSERT_TRUE(writeWordPages(existing, {QStringLiteral("Nowy")}));
    auto doc = probe::open(existing);
    ASSERT_TRUE(doc);
    EXPECT_EQ(probe::pageText(*doc, 0), QStringLiteral("Nowy"));
    // Listing the folder catches a temporary file left behind after the replacement, which
    // checking the target alone would miss.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("stary.pdf")});
}

TEST(PDFManager, ConvertsEveryPageToAJpegBesideTheFile)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("a.pdf"));
    {
        // Three pages, each with a thick black bar lower down than the last.
        PDFManager pdf;
        pdf.BeginDocument(false);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                pdf.NewPageIfNeeded(pdf.PageHeight(), 1, false);
            // The bars lie at 100, 300 and 500 points, so each JPEG can be matched to its page by
            // the height of its bar.
            const double y = 100 + page * 200;
            pdf.DrawLine(100, y, 400, y, Qt::black, 10);
        }
        ASSERT_TRUE(pdf.SaveToFile(path));
    }
    // Conversion works from a path alone, so this object never begins a document.
    PDFManager pdf;
    // The result is the number of pages converted; -1 further down means the file could not be
    // read as a PDF.
    EXPECT_EQ(pdf.ConvertPdfToJpeg(path), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString jpeg = dir.file(QStringLiteral("a_%1.jpeg").arg(page));
        QImageReader reader(jpeg);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << jpeg.toStdString();
        // 595 x 842 points at 300 dpi.
        EXPECT_NEAR(image.width(), 595 * 300 / 72.0, 1.0);
        EXPECT_NEAR(image.height(), 842 * 300 / 72.0, 1.0);
        // The bar is the only thing drawn on the page, so the box around the black pixels is the
        // bar itself. The allowance of 60 is for JPEG, which does not keep colours exactly.
        const QRect bar = probe::boxOf(image, Qt::black, 60);
        // Points become pixels by 300 / 72. For page 2 that is (100 + 200) * 300 / 72 = 1250.
        const double barY = (100 + (page - 1) * 200) * 300 / 72.0;
        EXPECT_NEAR(bar.center().y(), barY, 6) << "page " << page;
        EXPECT_NEAR(bar.left(), 100 * 300 / 72.0, 6);
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("a_4.jpeg"))));

    const QString text = dir.file(QStringLiteral("b.pdf"));
    ASSERT_TRUE(testsupport::writeAll(text, "nie PDF"));
    EXPECT_EQ(pdf.ConvertPdfToJpeg(text), -1);
    EXPECT_EQ(pdf.ConvertPdfToJpeg(dir.file(QStringLiteral("brak.pdf"))), -1);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("b_1.jpeg"))));
}
