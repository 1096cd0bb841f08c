#pragma once
#include "pdf/PdfAssembly.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QPdfWriter;

// Draws PDF documents (reports), merges PDF files and renders PDF pages to JPEG.
// Coordinates are points from the top-left corner of the page, y growing downwards.
// Three engines stay hidden behind it: QPdfWriter + QPainter draw (fonts embedded
// as subsets), libqpdf appends files, drops pages and writes the document
// information, poppler renders pages. One document at a time.
class PDFManager
{
public:
    PDFManager();
    ~PDFManager();
    PDFManager(const PDFManager&) = delete;
    PDFManager& operator=(const PDFManager&) = delete;

    // Page geometry, set by callers before a document begins.
    double pageWidthCm = 21.0;
    double pageHeightCm = 29.7;
    double marginBottomCm = 1.5;
    double marginTopCm = 1.5;
    double marginLeftCm = 1.5;
    double marginRightCm = 1.5;

    // Header and footer; "#NR_STRONY#" becomes the page number.
    QString footerText;
    QString pageText;
    QString headerText;
    bool showPageNumber = true;
    double textScale = 1.0;    // header and footer are 9 pt times this

    // Current font description (SetFont changes it).
    QString fontName = QStringLiteral("Tahoma");
    double fontSize = 10.0;
    bool fontBold = false;
    bool fontItalic = false;

    // Written into the document information when saved.
    pdfassembly::DocumentInfo info;

    static double CmToPt(double cm) { return cm * 72.0 / 2.54; }
    static double MmToPt(double mm) { return mm * 7.2 / 2.54; }
    // Without any CR LF pair, every LF becomes CR LF; otherwise unchanged.
    static QString NormaliseLineBreaks(const QString& text);

    // Document life.
    void BeginDocument(bool withPageFrame);
    void SetUpPage();
    bool NewPageIfNeeded(double y, double height, bool withPageFrame);
    // False when nothing was written; lastError() then says why when there is a message
    // for the user (an existing target that cannot be replaced: "open elsewhere").
    bool SaveToFile(const QString& fileName);
    QString lastError() const { return m_lastError; }
    bool AppendPdfFile(const QString& fileName);
    void DropFirstPage();
    // Every page at 300 dpi to name_N.jpeg beside the file; the number of pages
    // written, -1 when the file cannot be opened as a PDF.
    int ConvertPdfToJpeg(const QString& fileName);

    bool documentOpen() const { return m_writer != nullptr; }
    int PageCount() const;             // drawn and appended pages, after drops
    double PageWidth() const { return m_pageWidth; }
    double PageHeight() const { return m_pageHeight; }
    double LeftMargin();               // points, computed once per document
    double RightMargin();
    double TopMargin() const { return CmToPt(marginTopCm); }
    double BottomMargin() const { return CmToPt(marginBottomCm); }
    double PrintableWidth() { return m_pageWidth - LeftMargin() - RightMargin(); }

    // Fonts and text.
    // fontText: a font name, then optionally ", bold" / ", italic" (or pogrubienie / pochylenie).
    int SetFont(const QString& fontText, const QString& characters, const QColor& colour = Qt::black);
    int FontIdFor(const QString& name, const QString& characters, bool bold, bool italic);
    double LineHeight(int fontId, double size);
    double TextWidth(int fontId, const QString& text, double size);
    double TextBlockHeight(int fontId, const QString& text, double width, double size);
    // alignment: 0 left, 1 centre, 2 right. A height of 0 or less is unbounded.
    double DrawTextBox(int fontId, const QString& text, int alignment, double x, double y, double width,
                       double height, double size, bool wrap, bool shrinkToFit);
    double PlaceBlock(double y, double topY, const QString& text, double width, int fontId, double size,
                      double extraMm, bool withPageFrame);
    double LabelOffset(int fontId, double size1, double size2);
    void DrawLine(double x1, double y1, double x2, double y2, const QColor& colour, double widthMm);
    void SetTextColour(const QColor& colour) { m_textColour = colour; }

    void DrawPageFooter(int pageNumber, double left, double right, double y);
    void DrawPageHeader(int pageNumber, double left, double right, double y);

    // Styled font names registered in the current document, in registration order.
    QStringList registeredFonts() const;

private:
    struct FontEntry
    {
        QString styledName;
        QFont font;       // at 1 pt; sized on use
    };

    void ensureDocument();
    void releaseDocument();
    void drawFrame(int pageNumber);
    QFont sizedFont(int fontId, double size) const;
    QStringList wrapLines(const QFont& font, const QString& text, double width, bool wrap) const;

    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::vector<std::unique_ptr<pdfassembly::LoadedPdf>> m_appended;
    int m_drawnPages = 0;
    int m_dropped = 0;
    QString m_lastError;

    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_leftMargin = -1.0;
    double m_rightMargin = -1.0;

    std::vector<FontEntry> m_fonts;
    int m_currentFont = -1;
    QColor m_textColour = Qt::black;
    int m_footerFont = -1;
    int m_headerFont = -1;
};

// The program's one manager.
PDFManager& pdfManager();
