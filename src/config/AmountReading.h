#pragma once
#include <QLocale>
#include <QString>

#include <unordered_map>

// Money values are free texts ("1 234,56", "12.5"). The window's summary and the printed
// list add them up and show the total with this one reader and formatter, so a list
// never shows two different totals.
namespace Amounts {

// The value text as a number: spaces dropped, then read in the locale, then with "."
// turned into ",", then with "," turned into "."; 0 when none of them reads or the
// number is not finite.
double readNumber(const QString& text, const QLocale& locale = QLocale());

// readNumber for many texts in one locale, with the same results. The locale's own
// reading costs microseconds a text (most of the window's start on a big archive);
// here a plain number ("1234", "-1 234,56", "12.5") is read directly once the locale
// has shown, on the first text of that shape, how it reads such a text.
class NumberReader
{
public:
    explicit NumberReader(const QLocale& locale = QLocale());
    double read(const QString& text);

private:
    enum class Reading : char { Decimal, Joined, Zero };

    QLocale m_locale;
    bool m_plainPossible = false;
    std::unordered_map<quint32, Reading> m_byShape;
};

// total rounded half away from zero to 2 places (as its shortest decimal form reads),
// with the locale's separators; the thousands separator never breaks a line.
QString formatTotal(double total, const QLocale& locale = QLocale());

} // namespace Amounts
