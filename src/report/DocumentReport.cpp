/*
 * Builds the details and list reports as PDF files. GenerateReport turns rows of the store into a
 * Request, picks the target path and hands both to WriteReport, which draws them with a
 * ReportWriter made for that one report. The writer passes a y position in points from one drawing
 * method to the next; a method may move it to the top of a new page, so what follows must use the
 * y it returns. The list also carries state from row to row (cell geometry, the running total and
 * vertical rules not yet drawn), so its rows have to be drawn in order and the last rules flushed
 * before the file is saved.
 */
#include "report/DocumentReport.h"
#include "config/AmountReading.h"
#include "config/ArchiveLayout.h"

#include "config/ProgramState.h"
#include "config/Settings.h"
#include "attachments/FileNames.h"
#include "db/DocumentRecord.h"
#include "lang/LangAdmin.h"
#include "pdf/PDFManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reports {
namespace {

const QColor kGrey(128, 128, 128);
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kValueCode = 1008;
constexpr int kRowNumberCode = -1;
constexpr qsizetype kCellTextLimit = 200;

// The fields of the details report, in print order; the title is the name (1001).
constexpr int kDetailsFields[] = {1000, 1006, 1007, 1008, 1004, 1005, 1002, 1003, 100, 1020};

// Column alignment of the list (1 left, 2 centred, 3 right) as the PDF manager takes it.
int boxAlignment(int columnAlign)
{
    // Any value other than 2 and 3 falls back to left.
    return columnAlign == 2 ? 1 : columnAlign == 3 ? 2 : 0;
}

QStringList linesOf(const QString& text)
{
    // Splitting keeps empty parts, so blank lines inside a text survive and an empty string still
    // gives one empty line.
    return PDFManager::NormaliseLineBreaks(text).split(kCrLf);
}

// Draws one report into a PDFManager of its own, keeping the page geometry.
class ReportWriter
{
public:
    // Only a reference to the request is kept, so the request has to outlive the writer. The page
    // size and margins are set before BeginDocument, and the positions derived from them are read
    // back after it.
    explicit ReportWriter(const Request& request) : m_request(request)
    {
        const Options& o = request.options;
        // Details stay upright whatever orientation the request carries.
        const bool sideways = request.kind == Kind::List && request.orientation == Orientation::Sideways;
        m_pdf.pageWidthCm = sideways ? 29.7 : 21.0;
        m_pdf.pageHeightCm = sideways ? 21.0 : 29.7;
        // Setting 1 leaves 2.0 cm left and 1.0 cm right, 2 leaves 2.5 and 1.0, and any other value
        // 1.5 on both sides. An upright page of 21 cm so keeps 18, 17.5 or 18 cm for the text.
        m_pdf.marginLeftCm = o.margins == 1 ? 2.0 : o.margins == 2 ? 2.5 : 1.5;
        m_pdf.marginRightCm = o.margins == 1 || o.margins == 2 ? 1.0 : 1.5;
        m_pdf.marginTopCm = o.topMargin == 1 ? 2.0 : o.topMargin == 2 ? 2.5 : 1.5;
        m_pdf.marginBottomCm = 1.5;
        m_pdf.footerText = GetText(QStringLiteral("MF"), pdfassembly::kProgramAuthor) +
                           QStringLiteral(" | v.") + request.version;
        m_pdf.pageText = GetText(QStringLiteral("SETTINGS"), QStringLiteral("Strona: #NR_STRONY#"));
        m_pdf.headerText = o.header;
        m_pdf.showPageNumber = true;
        m_pdf.textScale = 1.0;
        m_pdf.info.creator = QStringLiteral("Skrytnik");
        m_pdf.info.author = pdfassembly::kProgramAuthor;
        m_pdf.info.title = request.kind == Kind::Details ? QStringLiteral("Raport Szczegóły")
                                                         : QStringLiteral("Raport Lista");

        m_pdf.BeginDocument(true);
        m_x = m_pdf.LeftMargin();
        // A header pushes the body down by 0.5 cm. Page breaks return to m_top, so that gap is
        // kept on every page.
        m_top = m_pdf.TopMargin() + (o.header.isEmpty() ? 0.0 : PDFManager::CmToPt(0.5));
        m_width = m_pdf.PrintableWidth();
        m_height = m_pdf.PageHeight() - m_pdf.TopMargin() - m_pdf.BottomMargin();
        // Body size in points. The details report takes 2 off for its labels and attachment rows:
        // 10 for values, 8 for labels.
        m_base = request.kind == Kind::Details ? 10.0 : 8.0;
        // QPdfWriter embeds the glyphs drawn, so no character set needs listing here.
        m_bold = m_pdf.SetFont(QStringLiteral("Tahoma, bold"), QString());
        m_regular = m_pdf.SetFont(QStringLiteral("Tahoma"), QString());
    }

    // Draws everything first and touches the disk afterwards. The status becomes Written only
    // after a successful save; each earlier return leaves it at its default with the reason in
    // error.
    Result write(const QString& target)
    {
        if (m_request.kind == Kind::Details) {
            for (qsizetype i = 0; i < m_request.documents.size(); ++i) {
                // A y at the very foot of the sheet leaves no room for even one point, which
                // forces the break.
                if (i > 0)   // every document starts on a page of its own
                    m_pdf.NewPageIfNeeded(m_pdf.PageHeight(), 1.0, true);
                detailsPage(*m_request.documents.at(i));
            }
        } else {
            listReport();
        }
        Result result;
        result.path = target;
        result.pages = m_pdf.PageCount();
        const QFileInfo info(target);
        if (!QDir().mkpath(info.absolutePath())) {
            result.error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
            return result;
        }
        // SaveToFile writes through a temporary file renamed over the target; an existing
        // target that cannot be replaced comes with the program's message for it.
        if (!m_pdf.SaveToFile(target)) {
            result.error = m_pdf.lastError().isEmpty() ? QStringLiteral("cannot write %1").arg(target) : m_pdf.lastError();
            return result;
        }
        result.status = Result::Written;
        return result;
    }

private:
    double mm(double v) const { return PDFManager::MmToPt(v); }
    double cm(double v) const { return PDFManager::CmToPt(v); }

    double lineHeight(int font, double size)
    {
        // Measured once per font and size: every row asks for it.
        for (const auto& [f, s, h] : m_lineHeights)
            if (f == font && s == size)
                return h;
        // Callers pass m_base unchanged, so comparing the sizes with == is enough to find an
        // earlier entry.
        const double h = m_pdf.LineHeight(font, size);
        m_lineHeights.push_back({font, size, h});
        return h;
    }

    // Finds where a block of text can go. Callers draw at the returned y, not at the one they
    // passed in, because a page break may have moved the block to m_top.
    double place(double y, const QString& text, double width, int font, double size, double extraMm = 0)
    {
        return m_pdf.PlaceBlock(y, m_top, text, width, font, size, extraMm, true);
    }

    // ------------------------------------------------------------ details report

    void detailsPage(const DA_Item& item)
    {
        const double x = m_x;
        double y = m_top;
        const double h = m_pdf.DrawTextBox(m_bold, item.name, 0, x, y, m_width, m_width / 2, m_base, true, false);
        m_pdf.DrawLine(x, y + h, x + m_width, y + h, kGrey, 0.2);
        y += h + mm(2);

        const double small = m_base - 2;
        // Lowers the smaller label so that it lines up with the larger value text beside it.
        const double labelOffset = m_pdf.LabelOffset(m_regular, m_base, small);
        // Labels are right-aligned in 37 mm and values start at 40 mm, which leaves a gap of 3 mm
        // between them.
        const double labelWidth = cm(4) - mm(3);
        const double valueWidth = m_width - cm(4);
        for (int code : kDetailsFields) {
            const QString label = Columns::caption(code) + QChar(':');
            const QString value = Columns::cellText(item, code, true,
                                                    Columns::ZeroAttachmentsAsDash | Columns::KeepNoteLineBreaks);
            // An empty field still prints its label. The row is at least one body line high, so it
            // is spaced like the rows that have a value.
            if (value.isEmpty()) {
                y = place(y, label, labelWidth, m_regular, small);
                const double hl = m_pdf.DrawTextBox(m_regular, label, 2, x, y + labelOffset, labelWidth, m_width / 2,
                                                    small, true, false);
                y += std::max(hl, lineHeight(m_regular, m_base));
                continue;
            }
            const QStringList lines = linesOf(value);
            // Each line of the value is placed and drawn by itself, so a long note can continue on
            // the next page. Only the first line carries the label.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString shownLabel = i == 0 ? label : QString();
                // Both texts are placed before either is drawn: if one of them needs a new page,
                // label and value move there together.
                y = place(y, shownLabel, labelWidth, m_regular, small);
                y = place(y, lines.at(i), valueWidth, m_regular, m_base);
                const double hl = m_pdf.DrawTextBox(m_regular, shownLabel, 2, x, y + labelOffset, labelWidth,
                                                    m_width / 2, small, true, false);
                // One line without breaks of its own can still wrap many times, so its box may
                // take up to 0.9 of the body height.
                const double hv = m_pdf.DrawTextBox(m_regular, lines.at(i), 0, x + cm(4), y, valueWidth,
                                                    0.9 * m_height, m_base, true, false);
                y += std::max(hl, hv);
            }
        }
        attachments(item, y);
    }

    void attachments(const DA_Item& item, double y)
    {
        // Without attachments not even the heading is printed.
        const int count = static_cast<int>(item.attachments().size());
        if (count == 0)
            return;
        const double x = m_x;
        y += mm(4);
        const QString heading = langManager().GetFormatted(QStringLiteral("Załączniki (%d)"), count);
        // The extra 10 mm ask for room below the heading, so that it does not end a page with
        // nothing under it.
        y = place(y, heading, m_width, m_bold, m_base, 10);
        const double h = m_pdf.DrawTextBox(m_bold, heading, 0, x, y, m_width, m_width / 2, m_base, true, false);
        m_pdf.DrawLine(x, y + h, x + m_width, y + h, kGrey, 0.2);
        y += h + mm(2);

        for (int n = 1; n <= count; ++n) {
            const P_DocFile& a = item.attachments().at(n - 1);
            // Files without a label are skipped. When none has one, the joined text is empty and
            // attachmentRow leaves the whole row out.
            QStringList files;
            for (qsizetype k = 0; k < a.Files.size(); ++k)
                if (const QString label = a.FileLabel(k); !label.isEmpty())
                    files << label;
            // The code travels as the label, not as the value, because it runs across the full
            // width of the table.
            y = attachmentRow(y, QString::number(n) + QChar(')'), a.Code, true, QString());
            y = attachmentRow(y, QString(), QStringLiteral("Kod:"), false, a.Number);
            y = attachmentRow(y, QString(), QStringLiteral("Uwagi:"), false,
                              PDFManager::NormaliseLineBreaks(a.Notes).trimmed());
            // Joining with the separator that linesOf splits on gives every file a line of its
            // own.
            y = attachmentRow(y, QString(), QStringLiteral("Dołączone pliki:"), false, files.join(kCrLf));
            y += mm(4);
        }
    }

    // One row of an attachment's table: number, label and value, all at the small size.
    // The value goes line by line, so that a long list of files breaks across pages
    // instead of being cut at the bottom of its box.
    double attachmentRow(double y, const QString& number, const QString& label, bool codeRow, const QString& value)
    {
        // A row with a blank value takes up no height. The code row is exempt, as its value is
        // always empty and its text is in the label.
        if (!codeRow && value.trimmed().isEmpty())
            return y;
        const double x = m_x;
        const double small = m_base - 2;
        // An ordinary label runs from 11 to 39 mm and its value starts at 41 mm. With 180 mm of
        // printable width the value ends at 179 mm, and the label of a code row, which has no
        // value beside it, at 177 mm.
        const double labelWidth = codeRow ? m_width - cm(1) - mm(4) : cm(3) - mm(2);
        const double valueWidth = m_width - cm(4) - mm(2);
        // The code row gets one empty line so that the loop below runs exactly once for it.
        const QStringList lines = codeRow ? QStringList{QString()} : linesOf(value);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString shownLabel = i == 0 ? label : QString();
            y = place(y, shownLabel, labelWidth, m_regular, small);
            y = place(y, lines.at(i), valueWidth, m_regular, small);
            if (i == 0)
                m_pdf.DrawTextBox(m_regular, number, 2, x, y, cm(1), m_width / 2, small, true, false);
            const double hl = m_pdf.DrawTextBox(m_regular, shownLabel, codeRow ? 0 : 2, x + cm(1) + mm(1), y,
                                                labelWidth, m_width / 2, small, true, false);
            const double hv = m_pdf.DrawTextBox(m_regular, lines.at(i), 0, x + cm(4) + mm(1), y, valueWidth,
                                                m_width / 2, small, true, false);
            y += std::max(hl, hv);
        }
        return y;
    }

    // ------------------------------------------------------------ list report

    struct Cell
    {
        // Points into m_request.columns, which must therefore stay unchanged while the report is
        // drawn. x and width are in points.
        const DA_Column* column;
        double x;
        double width;
        QHash<QString, double> heights;   // text -> measured height in this cell
    };

    void listReport()
    {
        // Columns of 0 or 1 pixel are hidden in the list and stay out of the table.
        double pixels = 0;
        for (const DA_Column& c : m_request.columns)
            if (c.width > 1)
                pixels += c.width;
        // Stretches or shrinks the visible columns to fill the printable width. For widths of 100,
        // 300 and 1 pixel on 500 pt the last is left out, the scale is 500 / 400 = 1.25 and the
        // cells become 125 and 375 pt wide. With no visible column m_cells stays empty and only
        // the range line can be printed.
        const double scale = pixels > 0 ? m_width / pixels : 0;
        double cx = m_x;
        for (const DA_Column& c : m_request.columns)
            if (c.width > 1) {
                m_cells.push_back(Cell{&c, cx, c.width * scale, {}});
                cx += c.width * scale;
            }

        double y = m_top;
        const qsizetype count = m_request.documents.size();
        // Rows count from 1, the number shown in the row-number column. Without documents listRow
        // is never called, so neither the range nor the headings appear.
        for (qsizetype r = 1; r <= count; ++r)
            y = listRow(y, *m_request.documents.at(r - 1), static_cast<int>(r), r == count);
        // The rules of the last page are still pending here, since no page break follows to draw
        // them.
        flushCellRules();
    }

    // Measures the whole row, breaks the page if needed, then draws the cells and returns the y
    // below them. The first call also resets the total and prints the range.
    double listRow(double y, const DA_Item& item, int row, bool last)
    {
        const double x0 = m_x;
        if (row == 1) {
            m_total = 0;
            if (m_request.options.showRange) {
                const double h = m_pdf.DrawTextBox(m_bold, RangeText(m_request.filter), 0, x0, y, m_width,
                                                   m_width / 2, m_base, true, false);
                y += h + mm(1);
            }
        }
        if (m_cells.empty())
            return y;

        QStringList texts;
        texts.reserve(static_cast<qsizetype>(m_cells.size()));
        double rowHeight = 0;
        // Headings are one body line high, or as high as the row-number cell when that column is
        // shown; the captions themselves are not measured.
        double headingHeight = lineHeight(m_regular, m_base);
        for (Cell& cell : m_cells) {
            const int code = cell.column->code;
            QString text = code == kRowNumberCode ? QString::number(row)
                                                  : PDFManager::NormaliseLineBreaks(Columns::cellText(item, code, true));
            // Bounds the height one long text can give the row. Cutting before measuring keeps the
            // measured height true to what is drawn.
            text.truncate(kCellTextLimit);
            const double h = cellHeight(cell, text);
            rowHeight = std::max(rowHeight, h);
            if (code == kRowNumberCode)
                headingHeight = h;
            texts << text;
        }

        // The headings open every page, the first one included.
        bool startsPage = row == 1;
        // The test uses the same row height and 5 mm as the call below and has to come first:
        // rules drawn after the break would land on the new page. If no break follows, nothing is
        // lost, as cellRules starts a new stretch at this row. The 5 mm also leave room for the
        // total under the last row.
        if (y + rowHeight + mm(5) > m_pdf.PageHeight() - m_pdf.BottomMargin())
            flushCellRules();   // the page is about to end: its table is complete
        if (m_pdf.NewPageIfNeeded(y, rowHeight + mm(5), true)) {
            y = m_top;
            startsPage = true;
        }
        if (startsPage) {
            m_pdf.DrawLine(x0, y, x0 + m_width, y, kGrey, 0.1);
            for (const Cell& cell : m_cells)
                m_pdf.DrawTextBox(m_regular, cell.column->caption, 1, cell.x + mm(0.5), y, cell.width - mm(1),
                                  headingHeight, m_base, false, true);
            // Starts the page's rules at the headings; the row below begins exactly where they end
            // and extends them.
            cellRules(y, headingHeight);
            m_pdf.DrawLine(x0, y + headingHeight, x0 + m_width, y + headingHeight, kGrey, 0.1);
            y += headingHeight;
        }

        bool counted = false;
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell& cell = m_cells[i];
            const int align = boxAlignment(cell.column->align);
            const QString& text = texts.at(static_cast<qsizetype>(i));
            if (!text.trimmed().isEmpty())   // a blank cell would only be a drawn space
                m_pdf.DrawTextBox(m_regular, text, align, cell.x + mm(0.5), y, cell.width - mm(1), rowHeight,
                                  m_base, true, false);
            if (cell.column->code != kValueCode)
                continue;
            // The amount is read from the document's own value, not from the cell text, which may
            // have been cut.
            if (!counted)   // a column shown twice still counts once
                m_total += m_amounts.read(item.value);
            counted = true;
            // This row has already been added, so the sum is complete. A single row gets no total,
            // and a value column shown twice gets the same total under both. It is printed below
            // the table and does not move y.
            if (m_request.options.showTotal && row > 1 && last)
                m_pdf.DrawTextBox(m_regular, Amounts::formatTotal(m_total), align, cell.x + mm(0.5), y + rowHeight,
                                  cell.width - mm(1), 0, m_base, true, false);
        }
        cellRules(y, rowHeight);
        y += rowHeight;
        m_pdf.DrawLine(x0, y, x0 + m_width, y, kGrey, 0.1);
        return y;
    }

    // Binders, folders, issuers and dates repeat down a list: their heights are
    // measured once per column.
    double cellHeight(Cell& cell, const QString& text)
    {
        if (const auto found = cell.heights.constFind(text); found != cell.heights.cend())
            return found.value();
        // Measured at the width the text is drawn in, the cell less 0.5 mm on each side; another
        // width would wrap differently and give a wrong row height.
        const double h = m_pdf.TextBlockHeight(m_regular, text, cell.width - mm(1), m_base);
        // Keeps the memory of a long list bounded; clearing only costs measuring some texts again.
        if (cell.heights.size() > 5000)
            cell.heights.clear();
        cell.heights.insert(text, h);
        return h;
    }

    // Vertical rules at the left edge of every cell and the right edge of the last.
    // Rows that follow one another on a page extend the same rules, so they are
    // drawn once, from the table's top on the page to its last row.
    void cellRules(double y, double height)
    {
        // Headings at y 60 with height 10 set the stretch to 60..70; a row at 70 with height 20
        // only moves its end to 90. A row starting anywhere else opens a new stretch. The 0.01 pt
        // absorb rounding in the sums.
        if (m_rulesTop < 0 || std::abs(y - m_rulesBottom) > 0.01) {
            flushCellRules();
            m_rulesTop = y;
        }
        m_rulesBottom = y + height;
    }

    void flushCellRules()
    {
        // A negative top means nothing is pending, so calling this twice in a row draws nothing
        // the second time.
        if (m_rulesTop < 0 || m_cells.empty())
            return;
        for (const Cell& cell : m_cells)
            m_pdf.DrawLine(cell.x, m_rulesTop, cell.x, m_rulesBottom, kGrey, 0.1);
        // Cells adjoin without gaps, so each left rule is also the right edge of the cell before;
        // only the last cell needs its own.
        const Cell& lastCell = m_cells.back();
        const double right = lastCell.x + lastCell.width;
        m_pdf.DrawLine(right, m_rulesTop, right, m_rulesBottom, kGrey, 0.1);
        m_rulesTop = m_rulesBottom = -1;
    }

    const Request& m_request;
    PDFManager m_pdf;
    double m_x = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    double m_base = 10;
    int m_bold = -1;
    int m_regular = -1;
    double m_total = 0;
    // Read as the window's summary reads them: both show the same total.
    Amounts::NumberReader m_amounts;
    double m_rulesTop = -1;      // vertical rules not yet drawn: from here
    double m_rulesBottom = -1;   // to here
    std::vector<Cell> m_cells;
    struct LineHeightEntry
    {
        int font;
        double size;
        double height;
    };
    std::vector<LineHeightEntry> m_lineHeights;
};

} // namespace

Options Options::fromSettings(const Settings& settings)
{
    Options o;
    // Margin numbers are passed on as they are; the writer treats any value but 1 and 2 as its
    // default.
    o.margins = settings.reportMargins;
    o.topMargin = settings.reportTopMargin;
    o.header = settings.reportHeader;
    o.showRange = settings.listReportShowRange;
    o.showTotal = settings.listReportShowTotal;
    return o;
}

// Tries the document's name, then its own number, then a fixed word. Any scope but Chosen, or a
// null document, gives the fixed list name.
QString OutputFileName(Scope scope, const DA_Item* chosen)
{
    if (scope != Scope::Chosen || !chosen)
        return QStringLiteral("lista dokumentów.pdf");
    // The name is the user's text: it must not reach another folder or be empty.
    QString name = SafeFileName(chosen->name.trimmed());
    if (name.isEmpty())
        name = SafeFileName(chosen->ownNumber.trimmed());
    if (name.isEmpty())
        name = QStringLiteral("dokument");
    // 120 two-byte letters and the ending make 244 bytes, within the 255 that common Linux file
    // systems allow for a name.
    name.truncate(120);
    // A leading dot would make the file hidden on Unix: ".plan" becomes "_plan.pdf".
    if (name.startsWith(QChar('.')))
        name.replace(0, 1, QChar('_'));
    return name + QStringLiteral(".pdf");
}

QString RangeText(const DA_Filtr& filter)
{
    QString text = QStringLiteral("Zakres raportu: Segregator: ");
    if (filter.kind != FilterKind::BinderFolder)
        return text + QStringLiteral("Wszystkie");
    // Binder "A" with value "B1" ends in "A | Teczka: B1". An empty value stands for documents
    // without a folder, while "*" adds nothing after the binder.
    text += filter.binder;
    if (filter.value.isEmpty())
        text += QStringLiteral(" | Teczka: -brak teczki-");
    else if (filter.value != QLatin1String("*"))
        text += QStringLiteral(" | Teczka: ") + filter.value;
    return text;
}

Result WriteReport(const Request& request, const QString& target)
{
    ReportWriter writer(request);
    return writer.write(target);
}

Result GenerateReport(DA_Baza& store, Kind kind, Scope scope, Orientation orientation, const QList<int>& selectedRows)
{
    const DA_Items& items = store.items;
    QList<int> rows;
    // Drops duplicates and rows outside the list: with ten documents, 5, 2, 5, -1 leaves 5 and 2,
    // sorted below to 2 and 5. Reports so follow the order of the list, not that of the selection.
    for (int row : selectedRows)
        if (row >= 0 && row < items.size() && !rows.contains(row))
            rows << row;
    std::sort(rows.begin(), rows.end());

    // The request holds pointers to the store's documents, so the store's items must not change
    // until WriteReport returns.
    Request request;
    request.kind = kind;
    request.orientation = kind == Kind::Details ? Orientation::Upright : orientation;
    if (scope == Scope::Chosen) {
        if (rows.isEmpty()) {
            Result result;
            result.status = Result::NoDocumentChosen;
            result.error = GetText(QStringLiteral("KOM"), QStringLiteral("Zaznacz dokument na liście!"));
            return result;
        }
        // After sorting this is the topmost selected row, whichever was clicked first.
        request.documents << &items.displayed(rows.first());
    } else if (scope == Scope::AllSelected) {
        for (int row : rows)
            request.documents << &items.displayed(row);
    } else {
        for (int row = 0; row < items.size(); ++row)
            request.documents << &items.displayed(row);
    }
    // A list without a column layout yet shows the group type's default columns.
    request.columns = store.columns.isEmpty() ? Columns::defaultSet(store.currentType()) : store.columns;
    request.filter = items.filter;
    request.options = Options::fromSettings(store.state().settings);
    request.version = store.state().version;

    QString folder = store.state().tempFolder;
    if (folder.isEmpty())
        folder = QDir(store.state().dataFolder).filePath(ArchiveLayout::kTempFolder);
    // The check for an empty list matters because first() needs an element; OutputFileName accepts
    // null. The folder need not exist yet, as the writer creates it.
    const QString target = QDir(folder).filePath(
        OutputFileName(scope, request.documents.isEmpty() ? nullptr : request.documents.first()));
    return WriteReport(request, target);
}

} // namespace reports
