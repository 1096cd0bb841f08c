/*
 * Draws a report into an in-memory PDF, then joins it with appended PDF files and writes the
 * result to disk. Coordinates are points from the top left corner, and the caller keeps the
 * vertical position, passing it to PlaceBlock() or NewPageIfNeeded() to learn where to go on. Most
 * drawing and measuring calls start a document by themselves if none is open. Font ids are indexes
 * into a list that lives as long as the document, so they must not be kept beyond it. SaveToFile()
 * ends the document whether or not the writing succeeds.
 */
#include "pdf/PDFManager.h"

#include "base/ProgramLog.h"
#include "lang/LangAdmin.h"
#include "pdf/PdfPageRenderer.h"
#include "pdf/ReportFonts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kPageNumberMarker = QStringLiteral("#NR_STRONY#");
const QColor kRuleGrey(128, 128, 128);

QStringList paragraphsOf(const QString& text)
{
    // CR LF comes first in the pattern so that the pair counts as one break. Empty paragraphs are
    // kept as blank lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// Matches inside longer words as well, so "Semibold" counts as bold.
bool containsWord(const QString& fontText, const char* word)
{
    return fontText.contains(QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

PDFManager::PDFManager() = default;

PDFManager::~PDFManager() { releaseDocument(); }

// A single CR LF anywhere marks the text as already converted, and it is returned untouched.
// Otherwise each LF becomes CR LF.
QString PDFManager::NormaliseLineBreaks(const QString& text)
{
    if (text.contains(QStringLiteral("\r\n")))
        return text;
    QString result = text;
    return result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- document life

void PDFManager::BeginDocument(bool withPageFrame)
{
    releaseDocument();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    // One device pixel is one point, so our coordinates go to the page unchanged.
    m_writer->setResolution(72);
    m_writer->setCreator(QStringLiteral("Skrytnik"));
    // A negative margin means "not worked out yet"; LeftMargin() and RightMargin() then convert
    // the centimetre settings on first use.
    m_leftMargin = m_rightMargin = -1.0;
    m_footerFont = m_headerFont = -1;
    m_fonts.clear();
    m_currentFont = -1;
    m_textColour = Qt::black;
    // The page size must be set before the painter exists, because starting the painter opens the
    // first page with the layout then in force. For the same reason the page count begins at 1.
    SetUpPage();
    m_painter = std::make_unique<QPainter>(m_writer.get());
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_drawnPages = 1;
    if (withPageFrame)
        drawFrame(1);
}

// Applies the page size in centimetres, passed on as millimetres. The writer's own margins are
// zero, as this class positions everything itself. A page of 21.0 by 29.7 cm comes back as 595 by
// 842 points.
void PDFManager::SetUpPage()
{
    if (!m_writer)
        return;
    const QPageSize size(QSizeF(pageWidthCm * 10.0, pageHeightCm * 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    m_writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Read back what the file will say: the writer keeps whole points.
    const QRect points = m_writer->pageLayout().fullRectPoints();
    m_pageWidth = points.width();
    m_pageHeight = points.height();
}

void PDFManager::ensureDocument()
{
    if (!m_writer)
        BeginDocument(false);
}

// Takes things down in the reverse order of creation: the painter must finish before its writer
// goes, and the writer before its buffer. Appended files and font ids end here too.
void PDFManager::releaseDocument()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_buffer.reset();
    m_appended.clear();
    m_drawnPages = 0;
    m_dropped = 0;
    m_fonts.clear();
    m_currentFont = -1;
    m_footerFont = m_headerFont = -1;
}

// Starts a new page if a block of this height does not fit above the bottom margin, and returns
// true so that the caller goes back to the top. With the limit at 800, a block of 20 at y = 780
// still fits exactly, one of 21 does not. A block taller than a page is not divided; it simply
// gets a fresh page.
bool PDFManager::NewPageIfNeeded(double y, double height, bool withPageFrame)
{
    ensureDocument();
    if (y + height <= m_pageHeight - BottomMargin())
        return false;
    SetUpPage();   // the layout set now applies to the page that follows
    m_writer->newPage();
    ++m_drawnPages;
    if (withPageFrame)
        drawFrame(m_drawnPages);
    return true;
}

void PDFManager::drawFrame(int pageNumber)
{
    const double left = LeftMargin();
    const double right = m_pageWidth - RightMargin();
    DrawPageHeader(pageNumber, left, right, TopMargin());
    DrawPageFooter(pageNumber, left, right, m_pageHeight - BottomMargin());
}

// Counts what the saved file should contain: drawn pages less the dropped ones, plus the pages of
// each appended file.
int PDFManager::PageCount() const
{
    int pages = m_drawnPages - m_dropped;
    for (const auto& pdf : m_appended)
        pages += pdf->pageCount();
    return pages;
}

// The file is loaded at once, and nothing is added if that fails. Because a document always has a
// drawn page, appending a file of 3 pages to a new one gives 4 pages, or 3 after DropFirstPage().
bool PDFManager::AppendPdfFile(const QString& fileName)
{
    ensureDocument();
    auto pdf = pdfassembly::LoadedPdf::fromFile(fileName);
    if (!pdf)
        return false;
    m_appended.push_back(std::move(pdf));
    return true;
}

// Only raises a counter that SaveToFile() passes on to the assembly. The last remaining page
// cannot be dropped.
void PDFManager::DropFirstPage()
{
    if (m_writer && PageCount() > 1)
        ++m_dropped;
}

// Without an open document this returns false and leaves the error text empty. Otherwise the
// document is gone afterwards, even on failure, so another try means drawing it again.
bool PDFManager::SaveToFile(const QString& fileName)
{
    m_lastError.clear();
    if (!m_writer)
        return false;
    // Ending the painter completes the PDF in the buffer; reading the bytes earlier would give an
    // unfinished file.
    m_painter->end();
    const auto drawn = pdfassembly::LoadedPdf::fromBytes(m_buffer->data(), QStringLiteral("drawn pages"));
    if (drawn)
        drawn->tagEmbeddedFontsAsSubsets();
    // Plain pointers into m_appended, valid until releaseDocument() clears that list below.
    std::vector<const pdfassembly::LoadedPdf*> appended;
    for (const auto& pdf : m_appended)
        appended.push_back(pdf.get());

    const QFileInfo target(fileName);
    const bool existed = target.exists();
    // An existing target that cannot be replaced: say so and write nothing.
    bool ok = !(existed && (target.isDir() || !QFileInfo(target.absolutePath()).isWritable()));
    QString why;
    if (ok)
        ok = drawn && pdfassembly::writeAssembled(*drawn, appended, m_dropped, info, fileName, &why);
    if (!ok) {
        qCWarning(lcFiles).noquote() << "cannot write the PDF file" << fileName << (why.isEmpty() ? QString() : "- " + why);
        // The user's message is set only when the target already existed. For a new file the
        // caller gets false and the reason goes to the log alone.
        if (existed) {
            registerDefaultFormattedTexts();
            m_lastError = langManager().GetFormatted(QString::fromLatin1(kFileOpenElsewhereKey), fileName);
        }
    }
    releaseDocument();
    return ok;
}

// Returns the number of pictures written, or -1 if the PDF could not be opened, so 0 means it
// opened but gave no picture.
int PDFManager::ConvertPdfToJpeg(const QString& fileName)
{
    const pdfrender::Result result = pdfrender::renderToJpeg(fileName, 300);
    return result.opened ? static_cast<int>(result.written.size()) : -1;
}

// The converted value is kept until BeginDocument() resets it, so a change of marginLeftCm after
// the first use waits for the next document.
double PDFManager::LeftMargin()
{
    if (m_leftMargin < 0)
        m_leftMargin = CmToPt(marginLeftCm);
    return m_leftMargin;
}

double PDFManager::RightMargin()
{
    if (m_rightMargin < 0)
        m_rightMargin = CmToPt(marginRightCm);
    return m_rightMargin;
}

// ---------------------------------------------------------------- fonts and text

int PDFManager::SetFont(const QString& fontText, const QString& characters, const QColor& colour)
{
    const QString name = fontText.section(QLatin1Char(','), 0, 0).trimmed();
    const bool bold = containsWord(fontText, "bold") || containsWord(fontText, "pogrubienie");
    const bool italic = containsWord(fontText, "italic") || containsWord(fontText, "pochylenie");
    const int id = FontIdFor(name, characters, bold, italic);
    fontName = name;
    fontBold = bold;
    fontItalic = italic;
    fontSize = 10.0;
    m_textColour = colour;
    return id;
}

// Returns the id of a font in the given style, adding it to the list on first use, and makes it
// the current font. The key joins name and style, so "Tahoma" and "Tahoma [Bold]" are separate
// entries while a repeated request gets the same id back.
int PDFManager::FontIdFor(const QString& name, const QString& characters, bool bold, bool italic)
{
    ensureDocument();
    QString styled = name;
    if (bold && italic)
        styled += QStringLiteral(" [BoldItalic]");
    else if (bold)
        styled += QStringLiteral(" [Bold]");
    else if (italic)
        styled += QStringLiteral(" [Italic]");
    // The symbol font goes in whole under its own key.
    if (styled == QLatin1String("Wingdings"))
        styled = QStringLiteral("Wingdings {0}");
    // QPdfWriter subsets every embedded font to the glyphs drawn, so the
    // characters need no registering of their own.
    Q_UNUSED(characters);
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].styledName == styled) {
            m_currentFont = static_cast<int>(i);
            return m_currentFont;
        }
    m_fonts.push_back(FontEntry{styled, reportfonts::font(name, 10.0, bold, italic)});
    m_currentFont = static_cast<int>(m_fonts.size() - 1);
    return m_currentFont;
}

QStringList PDFManager::registeredFonts() const
{
    QStringList names;
    for (const FontEntry& f : m_fonts)
        names << f.styledName;
    return names;
}

// An id outside the list falls back to the font last chosen with SetFont(). Qt refuses sizes of
// zero or less, so these become 1.
QFont PDFManager::sizedFont(int fontId, double size) const
{
    QFont font = (fontId >= 0 && fontId < static_cast<int>(m_fonts.size()))
                     ? m_fonts[static_cast<size_t>(fontId)].font
                     : reportfonts::font(fontName, 10.0, fontBold, fontItalic);
    font.setPointSizeF(size > 0 ? size : 1.0);
    return font;
}

double PDFManager::LineHeight(int fontId, double size)
{
    ensureDocument();
    // Measured large and scaled down: at small pixel sizes the font engine rounds
    // ascent and descent to whole pixels.
    QFont big = sizedFont(fontId, size);
    big.setPixelSize(1000);
    const QFontMetricsF m(big);
    // If the three add up to 1207 at 1000 pixels, a size of 10 gives a line of 12.07 points.
    // Negative leading is ignored so that lines do not move into each other.
    return (m.ascent() + m.descent() + std::max<qreal>(0, m.leading())) * size / 1000.0;
}

double PDFManager::TextWidth(int fontId, const QString& text, double size)
{
    ensureDocument();
    // Measured against the writer, so the result is in page units. The text is taken as one line.
    return QFontMetricsF(sizedFont(fontId, size), m_writer.get()).horizontalAdvance(text);
}

// Splits text into the lines to be shown: first at its own breaks, then, if wrap is set, at the
// given width. A word too long for the width is broken inside.
QStringList PDFManager::wrapLines(const QFont& font, const QString& text, double width, bool wrap) const
{
    QStringList lines;
    for (const QString& paragraph : paragraphsOf(text)) {
        if (!wrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, m_writer.get());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            // The piece keeps its trailing blanks, which DrawTextBox() removes before aligning.
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

// Wraps with the same routine as DrawTextBox(), so the measured height matches what is drawn with
// wrapping on and no shrinking. Empty text takes one line. The call also changes the current font
// and size.
double PDFManager::TextBlockHeight(int fontId, const QString& text, double width, double size)
{
    ensureDocument();
    m_currentFont = fontId;
    fontSize = size;
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    return wrapLines(sizedFont(fontId, size), shown, width, true).size() * LineHeight(fontId, size);
}

// Draws text from the top edge y downwards, with alignment 1 for centred, 2 for right and anything
// else for left. A height of 0 or less sets no limit. Returns the height of the lines shown, which
// can be less than the box or, as one line always shows, more.
double PDFManager::DrawTextBox(int fontId, const QString& text, int alignment, double x, double y, double width,
                               double height, double size, bool wrap, bool shrinkToFit)
{
    ensureDocument();
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    m_currentFont = fontId;
    if (shrinkToFit) {
        auto widest = [&](double s) {
            const QFontMetricsF m(sizedFont(fontId, s), m_writer.get());
            double w = 0;
            for (const QString& p : paragraphsOf(shown))
                w = std::max(w, m.horizontalAdvance(p));
            return w;
        };
        // Goes down a point at a time until the widest paragraph fits on one line or the size is
        // 5: from 7.5 through 6.5 and 5.5 to 5.0. A size already at or below 5 is left alone.
        while (size > 5.0 && widest(size) > width)
            size = std::max(5.0, size - 1.0);
    }
    fontSize = size;

    const QFont font = sizedFont(fontId, size);
    const QStringList lines = wrapLines(font, shown, width, wrap);
    const double lineHeight = LineHeight(fontId, size);
    qsizetype count = lines.size();
    // The small addition saves a line that rounding would lose, when 36 / 12 comes out just under
    // 3. A box of 30 with lines of 12 shows 2.
    if (height > 0)   // lines below the box are cut off, but one line always shows
        count = std::min<qsizetype>(count, std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(height / lineHeight + 1e-6))));

    QFont big = font;
    big.setPixelSize(1000);
    // Drawing starts from the baseline, so the ascent is added to the top edge. It is measured at
    // the large size, as in LineHeight(), to keep the two consistent.
    const double ascent = QFontMetricsF(big).ascent() * size / 1000.0;
    const QFontMetricsF metrics(font, m_writer.get());
    m_painter->save();
    m_painter->setFont(font);
    m_painter->setPen(m_textColour);
    for (qsizetype i = 0; i < count; ++i) {
        QString line = lines.at(i);
        // Blanks left by wrapping would push centred and right-aligned text to the left.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        // Nothing is drawn, but the line keeps its place because positions follow from i.
        if (line.isEmpty())
            continue;
        const double lineWidth = metrics.horizontalAdvance(line);
        double left = x;
        if (alignment == 1)
            left = x + (width - lineWidth) / 2.0;
        else if (alignment == 2)
            left = x + width - lineWidth;
        m_painter->drawText(QPointF(left, y + i * lineHeight + ascent), line);
    }
    m_painter->restore();
    return count * lineHeight;
}

// Finds the position for a block without drawing it: y if it fits, together with extraMm of room,
// or topY on a new page.
double PDFManager::PlaceBlock(double y, double topY, const QString& text, double width, int fontId, double size,
                              double extraMm, bool withPageFrame)
{
    const double height = TextBlockHeight(fontId, text, width, size) + MmToPt(extraMm);
    return NewPageIfNeeded(y, height, withPageFrame) ? topY : y;
}

// How far to lower text of size2 so that it is centred on a line of size1. Line heights of 24 and
// 12 give 6; a larger second size gives a negative offset.
double PDFManager::LabelOffset(int fontId, double size1, double size2)
{
    return (LineHeight(fontId, size1) - LineHeight(fontId, size2)) / 2.0;
}

void PDFManager::DrawLine(double x1, double y1, double x2, double y2, const QColor& colour, double widthMm)
{
    ensureDocument();
    QPen pen(colour);
    pen.setWidthF(MmToPt(widthMm));
    pen.setStyle(Qt::SolidLine);
    // Flat ends stop the line exactly at its end points.
    pen.setCapStyle(Qt::FlatCap);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->drawLine(QLineF(x1, y1, x2, y2));
    m_painter->restore();
}

// ---------------------------------------------------------------- header and footer

void PDFManager::DrawPageFooter(int pageNumber, double left, double right, double y)
{
    ensureDocument();
    const QString number = QString::number(pageNumber);
    // The replacement works on a copy, so the member keeps its marker for the next page.
    const QString footer = QString(footerText).replace(kPageNumberMarker, number);
    const QString page = showPageNumber ? QString(pageText).replace(kPageNumberMarker, number) : QString();

    // A page break can come in the middle of the caller's work, and the calls below change the
    // current font, size and colour. They are put back at the end so the caller's text goes on
    // unchanged.
    const int savedFont = m_currentFont;
    const double savedSize = fontSize;
    const QColor savedColour = m_textColour;
    if (m_footerFont < 0)
        m_footerFont = FontIdFor(QStringLiteral("Tahoma"), footerText + pageText + QStringLiteral("0123456789 "),
                                 false, false);
    const double size = 9.0 * textScale;
    m_textColour = Qt::black;
    const double boxHeight = 3 * LineHeight(m_footerFont, size);
    const double top = y + MmToPt(0.5);
    if (!footer.isEmpty())
        DrawTextBox(m_footerFont, footer, 0, left, top, right - left, boxHeight, size, true, false);
    if (!page.isEmpty())
        DrawTextBox(m_footerFont, page, 2, left, top, right - left, boxHeight, size, true, false);
    DrawLine(left, y, right, y, kRuleGrey, 0.1);
    m_currentFont = savedFont;
    fontSize = savedSize;
    m_textColour = savedColour;
}

// With no header text the rule is left out as well. The box begins one line above y, so a one-line
// header stands directly on the rule.
void PDFManager::DrawPageHeader(int pageNumber, double left, double right, double y)
{
    if (headerText.isEmpty())
        return;
    ensureDocument();
    const QString header = QString(headerText).replace(kPageNumberMarker, QString::number(pageNumber));
    const int savedFont = m_currentFont;
    const double savedSize = fontSize;
    const QColor savedColour = m_textColour;
    if (m_headerFont < 0)
        m_headerFont = FontIdFor(QStringLiteral("Tahoma"), headerText + QStringLiteral("0123456789 "), false, false);
    const double size = 9.0 * textScale;
    m_textColour = Qt::black;
    const double lineHeight = LineHeight(m_headerFont, size);
    DrawTextBox(m_headerFont, header, 1, left, y - lineHeight, right - left, 3 * lineHeight, size, true, false);
    DrawLine(left, y, right, y, kRuleGrey, 0.1);
    m_currentFont = savedFont;
    fontSize = savedSize;
    m_textColour = savedColour;
}

// The instance is created on the first call and shared by all callers, so BeginDocument() from one
// of them discards what another has drawn but not saved.
PDFManager& pdfManager()
{
    static PDFManager manager;
    return manager;
}
