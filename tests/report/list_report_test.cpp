/*
 * Writes list reports to real PDF files and checks the table they print: headings, rows, running
 * numbers, range line, column widths and total. Each test saves its documents in a Rig, queries
 * the list and passes it with a set of columns to listOf; the written page is then read back as
 * words in reading order. Totals depend on the default locale, so tests that compare them set it
 * before writing and hold it until the end of the scope. Widths serve as proportions, and a column
 * of width 1 or 0 is treated as hidden.
 */
#include "ReportRig.h"
#include "config/AmountReading.h"
#include "ui/main/ListSummary.h"

#include <tuple>

using namespace reporttest;

namespace {

// Takes the caption from the column code, so the headings match the application's own. Alignment
// 1, the default, sets a cell to the left and 3 sets it to the right.
DA_Column column(int code, int width, int align = 1)
{
    return DA_Column{code, width, Columns::caption(code), align};
}

// Range line, total, margins and header keep their defaults unless a test changes them. The
// documents are borrowed pointers into the archive's list, which must not be queried again before
// the write.
reports::Request listOf(const QList<const DA_Item*>& documents, const QList<DA_Column>& columns)
{
    reports::Request r;
    r.kind = reports::Kind::List;
    r.documents = documents;
    r.columns = columns;
    return r;
}


} // namespace

TEST(ListReport, ColumnsInListOrderRowsAndPageSizes)
{
    const DefaultLocale locale(polish());
    Rig rig;
    rig.save(QStringLiteral("Alfa"), QStringLiteral("1 234,50"), QStringLiteral("Auto"));
    rig.save(QStringLiteral("Beta"), QStringLiteral("1,5"), QStringLiteral("Dom"));
    // Not a number, so it is printed as it stands and adds nothing: the total is 1234.50 + 1.50 =
    // 1236.00.
    rig.save(QStringLiteral("Gamma"), QStringLiteral("cena umowna"), QStringLiteral("Auto"));
    // The value column comes first and the running number (-1) second, an unusual order that shows
    // the report follows the columns it is given.
    const QList<DA_Column> columns = {column(1008, 100, 3), column(-1, 40, 3), column(1001, 200), column(1002, 130)};
    for (const auto orientation : {reports::Orientation::Upright, reports::Orientation::Sideways}) {
        reports::Request r = listOf(rig.list(), columns);
        r.orientation = orientation;
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->numPages(), 1);
        EXPECT_EQ(probe::pageSize(*doc, 0),
                  orientation == reports::Orientation::Upright ? QSizeF(595, 842) : QSizeF(842, 595));
        // The range line, the headings in the list's column order, the rows with their
        // running numbers, the total of the numeric values under the last row.
        EXPECT_EQ(text(*doc, 0), QStringLiteral("Zakres raportu: Segregator: Wszystkie Wartość LP Nazwa Segregator "
                                                "1 234,50 1 Alfa Auto 1,5 2 Beta Dom cena umowna 3 Gamma Auto "
                                                "1 236,00 ") +
                                     footer(1));
    }
}

TEST(ListReport, RangeLineFollowsTheBinderAndFolderFilter)
{
    // A folder value of "*" stands for all folders and leaves the folder part out, while an empty
    // value means documents without a folder and is spelled out. The heading "Nazwa" at the end of
    // an expected text proves that the range line stops there.
    struct Case
    {
        int kind;
        const char* binder;
        const char* value;
        bool show;
        const char* expected;   // empty: no range line
    } cases[] = {
        {1, "", "*", true, "Zakres raportu: Segregator: Wszystkie"},
        {1000, "Auto", "*", true, "Zakres raportu: Segregator: Auto Nazwa"},
        {1000, "Auto", "", true, "Zakres raportu: Segregator: Auto | Teczka: -brak teczki- Nazwa"},
        {1000, "Auto", "Polisy", true, "Zakres raportu: Segregator: Auto | Teczka: Polisy Nazwa"},
        {1000, "Auto", "Polisy", false, ""},
    };
    Rig rig;
    rig.save(QStringLiteral("Alfa"));
    for (const Case& c : cases) {
        reports::Request r = listOf(rig.list(), {column(1001, 200)});
        r.filter.kind = FilterKind(c.kind);
        r.filter.binder = QString::fromUtf8(c.binder);
        r.filter.value = QString::fromUtf8(c.value);
        r.options.showRange = c.show;
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        const QString page = text(*doc, 0);
        // With the range line off, the page has to open with the heading and the first row
        // directly.
        if (*c.expected)
            EXPECT_TRUE(page.startsWith(QString::fromUtf8(c.expected))) << page.toStdString();
        else
            EXPECT_TRUE(page.startsWith(QStringLiteral("Nazwa Alfa"))) << page.toStdString();
    }
}

TEST(ListReport, TotalOnlyUnderSeveralRowsWithTheValueColumnAndTheSettingOn)
{
    // One row gets no total, since it would only repeat the value. For three rows the sum is 1 200
    // 000.25 + 36 000.011 - 5 = 1 235 995.261, printed with two decimals. The digit after each
    // value is the row's running number.
    struct Case
    {
        int rows;
        bool setting;
        int valueWidth;
        const char* tail;   // text before the footer
    } cases[] = {
        {1, true, 100, "Alfa 1 200 000,25 1"},
        {3, true, 100, "Gamma -5 3 1 235 995,26"},
        {3, false, 100, "Gamma -5 3"},
        {3, true, 1, "Gamma 3"},   // the value column is hidden: neither it nor the total
        {3, true, 0, "Gamma 3"},
    };
    const DefaultLocale locale(polish());
    Rig rig;
    rig.save(QStringLiteral("Alfa"), QStringLiteral("1 200 000,25"));
    rig.save(QStringLiteral("Beta"), QStringLiteral("36 000.011"));
    rig.save(QStringLiteral("Gamma"), QStringLiteral("-5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // The list is sorted by name, so taking one row keeps Alfa and taking three keeps them
        // all.
        reports::Request r = listOf(rig.list().mid(0, c.rows), {column(1001, 200), column(1008, c.valueWidth, 3),
                                                                 column(-1, 40, 3)});
        r.options.showTotal = c.setting;
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        const QString page = text(*doc, 0);
        // The page text has its no-break spaces turned into plain ones, which is why the expected
        // tails can group digits with ordinary blanks.
        EXPECT_TRUE(page.endsWith(QString::fromUtf8(c.tail) + QChar(' ') + footer(1))) << page.toStdString();
        EXPECT_EQ(page.contains(QStringLiteral("Wartość")), c.valueWidth > 1);
    }
}

TEST(ListReport, ColumnsShareThePrintableWidthInProportion)
{
    Rig rig;
    rig.save(QStringLiteral("Alfa"), QStringLiteral("10"), QStringLiteral("Auto"), QStringLiteral("Polisy"));
    for (const auto& [margins, left, right] : {std::tuple{0, 1.5, 1.5}, std::tuple{1, 2.0, 1.0}}) {
        reports::Request r = listOf(rig.list(), {column(1001, 300), column(1002, 1), column(1003, 0),
                                                 column(1008, 100, 3)});
        // The range line contains the word "Segregator", which would defeat the check below that
        // the hidden column left no trace.
        r.options.showRange = false;
        r.options.margins = margins;
        r.orientation = reports::Orientation::Sideways;
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        const QString page = text(*doc, 0);
        EXPECT_FALSE(page.contains(QStringLiteral("Segregator")) || page.contains(QStringLiteral("Teczka")) ||
                     page.contains(QStringLiteral("Auto")) || page.contains(QStringLiteral("Polisy")))
            << page.toStdString();
        const double x0 = cm(left);
        // With margins 0 on a page 842 points wide this is 842 - 42.52 - 42.52 = 756.96. The
        // widths 300 and 100 then put the centres of the headings at about 326.4 and 704.9 points.
        const double width = 842 - cm(left) - cm(right);
        // Centred headings sit in the middle of their cells: 3/4 and 1/4 of the width.
        EXPECT_NEAR(boxOf(*doc, 0, QStringLiteral("Nazwa")).center().x(), x0 + width * 3 / 8, 1.0);
        EXPECT_NEAR(boxOf(*doc, 0, QStringLiteral("Wartość")).center().x(), x0 + width * 7 / 8, 1.0);
        // Left- and right-aligned cells stand half a millimetre inside their edges.
        EXPECT_NEAR(boxOf(*doc, 0, QStringLiteral("Alfa")).left(), x0 + 72 / 25.4 / 2, 0.8);
        // Half a millimetre is 72 / 25.4 / 2, about 1.42 points, measured here inwards from the
        // right edge of the table.
        EXPECT_NEAR(boxOf(*doc, 0, QStringLiteral("10")).right(), x0 + width - 72 / 25.4 / 2, 0.8);
    }
}

TEST(ListReport, LongCellsAreCutAt200CharactersAndWrap)
{
    Rig rig;
    QString name;
    for (int i = 1; i <= 50; ++i)
        name += QStringLiteral("w%1 ").arg(i, 3, 10, QChar('0'));   // 5 characters a word
    // The cut is worked out from this size: 200 characters at 5 a word are exactly 40 words, so
    // w040 must be the last one printed and w041 must be gone.
    ASSERT_EQ(name.size(), 250);
    rig.save(name);
    auto doc = probe::open(rig.write(listOf(rig.list(), {column(-1, 40), column(1001, 200)})));
    ASSERT_TRUE(doc);
    const QString page = text(*doc, 0);
    EXPECT_TRUE(page.contains(QStringLiteral("w001 w002")));
    EXPECT_TRUE(page.contains(QStringLiteral("w040 ") + footer(1))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("w041")));
    // The cell wrapped onto several lines, all inside the table.
    EXPECT_GT(boxOf(*doc, 0, QStringLiteral("w040")).top(), boxOf(*doc, 0, QStringLiteral("w001")).bottom());
}

TEST(ListReport, HeadingsOpenEveryPageAndNumbersRunOn)
{
    const DefaultLocale locale(polish());
    Rig rig;
    // One transaction around all 180 saves; it is committed before the list is queried for the
    // report.
    rig.archive.dm.beginTransaction();
    for (int i = 1; i <= 180; ++i)
        rig.save(QStringLiteral("dok%1").arg(i, 3, 10, QChar('0')), QStringLiteral("1"));
    rig.archive.dm.commit();
    reports::Request r = listOf(rig.list(), {column(-1, 40, 3), column(1001, 200), column(1008, 100, 3)});
    r.options.header = QStringLiteral("Nagłówek");
    auto doc = probe::open(rig.write(r));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 3);
    // The next row still to be found, carried from page to page. Where one page stops, the opening
    // expected on the following page starts with the same number.
    int next = 1;
    for (int p = 0; p < doc->numPages(); ++p) {
        const QString page = text(*doc, p);
        // The header and the headings return on each page, but the range line belongs to the first
        // page only.
        const QString opening = QStringLiteral("Nagłówek ") +
                                (p == 0 ? QStringLiteral("Zakres raportu: Segregator: Wszystkie ") : QString()) +
                                QStringLiteral("LP Nazwa Wartość %1 dok%2 1").arg(next).arg(next, 3, 10, QChar('0'));
        EXPECT_TRUE(page.startsWith(opening)) << p << ": " << page.toStdString();
        EXPECT_TRUE(page.endsWith(footer(p + 1)));
        // Every row of the page, in order, no row lost at the break.
        for (; next <= 180; ++next) {
            const QString row = QStringLiteral(" %1 dok%2 1 ").arg(next).arg(next, 3, 10, QChar('0'));
            // The first row that is not on this page should open the next one, so the search stops
            // here and keeps its number.
            if (!page.contains(row))
                break;
        }
    }
    // Reaches 181 only if all 180 rows were found, one after another, across the three pages.
    EXPECT_EQ(next, 181);
    EXPECT_TRUE(text(*doc, 2).endsWith(QStringLiteral("180 dok180 1 180,00 ") + footer(3)));
}

TEST(ListReport, EmptyListGivesTheFrameOnly)
{
    Rig rig;
    auto doc = probe::open(rig.write(listOf({}, {column(1001, 200)})));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    // With no documents there are no headings, no range line and no total, even though a column
    // was asked for.
    EXPECT_EQ(text(*doc, 0), footer(1));
}

TEST(ListReport, TotalIsTheWindowSummarysTotal)
{
    // The printed total and the window's summary read and write values alike, in the
    // user's locale: one list never shows two totals.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), polish()}) {
        // Set before the write and restored when the pass ends, so both the report and the
        // expected total below are made under the same locale.
        const DefaultLocale chosen(locale);
        Rig rig;
        // These strings mix separators and include one that is no ordinary amount, so two
        // different ways of reading them would be likely to give different sums.
        for (const char* value : {"1,234.5", "nan", "12,5", "1 000"})
            rig.save(QStringLiteral("Alfa"), QString::fromUtf8(value));
        reports::Request r = listOf(rig.list(), {column(1001, 200), column(1008, 100, 3)});
        r.options.showRange = false;
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        double total = 0;
        // The expected total is built with the application's own reader and summary line, not
        // typed in, so the test holds whatever each string is read as.
        Amounts::NumberReader reader;
        for (const DA_Item* item : rig.list())
            total += reader.read(item->value);
        const QString summary = ListSummary::summaryLine(4, total);
        // The 9 is the length of "Wartość: " with its blank, so only the amount is left. Its
        // no-break spaces become plain ones to match the page text.
        const QString printed =
            summary.mid(summary.indexOf(QStringLiteral("Wartość: ")) + 9).replace(QChar(0x00A0), QChar(' '));
        EXPECT_TRUE(text(*doc, 0).endsWith(printed + QChar(' ') + footer(1))) << text(*doc, 0).toStdString();
    }
}
