#include "config/AmountReading.h"
#include "config/DateReading.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// The editors' date check and the list's date sort read a date alike; the window's
// summary and the printed list add up values alike.

namespace {

struct DateCase
{
    const char* text;
    bool wrong;        // the editor marks the field
    const char* key;   // the list's sort key
};

TEST(DateReading, EditorAndSortReadTextsAlike)
{
    const DateCase cases[] = {
        {"", false, ""},
        {"15-03-2024", false, "2024-03-15"},
        {"2024-03-15", false, "2024-03-15"},
        {"2024.03.15", false, "2024-03-15"},
        {"15/03/2024", false, "2024-03-15"},
        {"31.12.2015", false, "2015-12-31"},
        {"03/2024", false, "2024-03-01"},
        {"12-2015", false, "2015-12-01"},
        {"2024-03", false, "2024-03-01"},
        {"2024", false, "2024-01-01"},
        {"29-02-2024", false, "2024-02-29"},
        {"31-02-2024", true, "!"},
        {"29-02-2023", true, "!"},
        {"15-13-2024", true, "!"},
        {"2024-13", true, "!"},
        {"999", true, "!"},
        {"12345", true, "!"},
        {"15-03-999", true, "!"},
        {"2024-", true, "!"},
        {"12-15", true, "!"},
        {"ab-cd-ef", true, "!"},
        {"abc", false, "!"},
        {"bez daty", false, "!"},
        {"wkrótce", false, "!"},
        {"1-2-3-4", false, "!"},
        // The sort used to read only texts of 4, 7 or 10 characters by position; these
        // were dates to the editor and "!" to the sort. They sort as their dates now.
        {"5-3-2024", false, "2024-03-05"},
        {"2015/1/1", false, "2015-01-01"},
        {"3-2024", false, "2024-03-01"},
        // ...and these were dates to the sort only (any character between the digits,
        // years below 1000). The editor's reading wins: they are no dates.
        {"15x03x2024", false, "!"},
        {"0999", true, "!"},
    };
    for (const DateCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsWrongDate(text), c.wrong) << c.text;
        EXPECT_EQ(DateSortKey(text), QString::fromUtf8(c.key)) << c.text;
    }
}

TEST(DateReading, FullDateOnlyForValidThreePartTexts)
{
    QDate date(2000, 1, 1);
    EXPECT_GT(ReadDateValue(QStringLiteral("05.11.2023"), &date), 0);
    EXPECT_EQ(date, QDate(2023, 11, 5));
    for (const char* text : {"2023-11", "2023", "31-02-2024", "", "tekst"}) {
        date = QDate(2000, 1, 1);
        ReadDateValue(QString::fromUtf8(text), &date);
        EXPECT_FALSE(date.isValid()) << text;
    }
}

TEST(Amounts, ReaderMatchesTheLocaleReadingAndRoundsAsWritten)
{
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Read { QString text; QLocale locale; double value; };
    for (const Read& r : QList<Read>{{"1 234,56", pl, 1234.56}, {"1234.56", pl, 1234.56}, {"0,5", pl, 0.5},
                                     {"  7 ", pl, 7}, {"abc", pl, 0}, {"", pl, 0}, {"12,5", en, 12.5},
                                     {"1,234.5", en, 1234.5}, {"-3,25", pl, -3.25},
                                     // Read alike by the window and the printed list before.
                                     {"1 234,50", pl, 1234.5}, {"12.5", pl, 12.5}, {" -3,25 ", pl, -3.25},
                                     {"1.234,5", pl, 0}, {QString::fromUtf8("1\u00a0000"), pl, 1000},
                                     // The printed list counted these 0; the window's total
                                     // became "nan" and then 0 for the whole list.
                                     {"nan", pl, 0}, {"inf", en, 0}, {"-inf", pl, 0},
                                     // The printed list read "," as the decimal sign in any
                                     // locale (1.234); the locale's grouping wins now.
                                     {"1,234.5", pl, 0}})
        EXPECT_DOUBLE_EQ(Amounts::readNumber(r.text, r.locale), r.value) << r.text.toStdString();

    // The direct reading of plain numbers agrees with the locale's reading everywhere.
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale ch(QLocale::German, QLocale::Switzerland);
    const QLocale ar(QLocale::Arabic, QLocale::Egypt);
    const QStringList texts{"1 234,56", "1234.56", "1.234", "1,234", "12,5", "12,", ",5", "-,5", "-3,25", "- 3",
                            "1e3", "+7", "0", "-0", "007,50", "1.2.3", "1,2,3", "12 345 678,9", "3\t",
                            QString::fromUtf8("1\u00a0234,5"), QString::fromUtf8("\u22125"),
                            "123456789012345678901234567890123456789012345", "0,1000000000000000055511151231257827"};
    for (const QLocale& locale : {pl, en, de, ch, ar, QLocale::c()}) {
        Amounts::NumberReader reader(locale);
        // Twice: the second round reads the shapes the first one learnt.
        for (int round = 0; round < 2; ++round)
            for (const QString& text : texts)
                EXPECT_EQ(reader.read(text), Amounts::readNumber(text, locale))
                    << text.toStdString() << " in " << locale.name().toStdString();
        // Texts of one shape whose first one teaches nothing ("0,0") and then do.
        for (const char* text : {"0,0", "0,000", "1,000", "2,500", "12,345", "1234,00", "5123,07", "0.5", "1.5", "-1.5",
                                 "-0.0", "999,999"})
            EXPECT_EQ(reader.read(QString::fromLatin1(text)), Amounts::readNumber(QString::fromLatin1(text), locale))
                << text << " in " << locale.name().toStdString();
        // Many texts of few shapes, digits at random: the learnt shapes hold for all.
        QRandomGenerator digits(17);
        for (int i = 0; i < 3000; ++i) {
            QString text = digits.bounded(5) == 0 ? QStringLiteral("-") : QString();
            const int whole = 1 + int(digits.bounded(5)), fraction = int(digits.bounded(4));
            for (int d = 0; d < whole; ++d)
                text += QChar(u'0' + digits.bounded(10));
            if (fraction > 0) {
                text += digits.bounded(2) ? QChar(u',') : QChar(u'.');
                for (int d = 0; d < fraction; ++d)
                    text += QChar(u'0' + digits.bounded(10));
            }
            ASSERT_EQ(reader.read(text), Amounts::readNumber(text, locale))
                << text.toStdString() << " in " << locale.name().toStdString();
        }
    }

    struct Format { double total; QString text; };
    for (const Format& f : QList<Format>{{0, "0.00"}, {0.125, "0.13"}, {-0.125, "-0.13"}, {2.675, "2.68"},
                                         {1.005, "1.01"}, {1234567.891, "1,234,567.89"}, {0.1 + 0.2, "0.30"},
                                         {-0.004, "0.00"}})
        EXPECT_EQ(Amounts::formatTotal(f.total, en), f.text) << f.total;
    // The Polish form as the printed list wrote it: no-break spaces, a decimal comma.
    const QString nbsp(QChar(0x00A0));
    for (const Format& f : QList<Format>{{0, "0,00"}, {999.994, "999,99"}, {1000, "1" + nbsp + "000,00"},
                                         {-1234567.25, "-1" + nbsp + "234" + nbsp + "567,25"}, {0.125, "0,13"},
                                         {-0.001, "0,00"}})
        EXPECT_EQ(Amounts::formatTotal(f.total, pl), f.text) << f.total;
}


} // namespace
