#pragma once
#include <QLocale>
#include <QString>

#include <unordered_map>

class DA_Item;

// Texts of the main window that depend on data only: the summary line, the number
// reading of value texts and the title of the information panel.
namespace ListSummary {

// The value text as a number: spaces dropped, then read in the locale, then with "."
// turned into ",", then with "," turned into "."; 0 when none of them reads.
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

// total rounded half away from zero to 2 places, with the locale's separators.
QString formatTotal(double total, const QLocale& locale = QLocale());

// "Liczba wpisów: n | Wartość: total"; pieces with an empty value are left out.
QString summaryLine(qsizetype count, double total, const QLocale& locale = QLocale());

// The document's label in the information panel: own number in the customs group,
// "name [number]" (or the one present) in a general group.
QString documentLabel(const DA_Item& item, bool customs);

// Rich text of the information panel's title; item null means no document.
QString infoTitle(const DA_Item* item, bool customs);

} // namespace ListSummary
