#include "ui/main/ListSummary.h"

#include "db/DocumentRecord.h"
#include "lang/LangAdmin.h"

#include <cmath>

namespace {

// Every three digits with the locale's separator; some locales' own grouping skips
// four-digit numbers and then groups the rest wrongly.
QString groupedDigits(qint64 value, const QLocale& locale)
{
    const QString digits = QString::number(value);
    const QString separator = locale.groupSeparator();
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

namespace ListSummary {

double readNumber(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    // The locale's own group separator may be a no-break space; it counts as a space.
    t.remove(QChar(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (ok)
        return v;
    QString t2 = t;
    v = locale.toDouble(t2.replace(QChar('.'), QChar(',')), &ok);
    if (ok)
        return v;
    QString t3 = t;
    v = locale.toDouble(t3.replace(QChar(','), QChar('.')), &ok);
    return ok ? v : 0.0;
}

QString formatTotal(double total, const QLocale& locale)
{
    if (!std::isfinite(total))
        total = 0.0;
    if (std::fabs(total) >= 1e15)   // beyond exact cents; plain rounding is all that is left
        return locale.toString(std::round(total * 100.0) / 100.0, 'f', 2);
    // Round on the shortest decimal form of the number, so that a sum that prints as
    // 2.675 rounds to 2.68 as written, not as the nearest binary fraction.
    const QString digits = QLocale::c().toString(std::fabs(total), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = digits.indexOf(QChar('.'));
    const QString whole = dot < 0 ? digits : digits.left(dot);
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    bool up = frac.size() > 2 && frac.at(2) >= QChar('5');
    frac = (frac + QStringLiteral("00")).left(2);
    qint64 cents = whole.toLongLong() * 100 + frac.toInt();
    if (up)
        ++cents;
    const bool negative = total < 0 && cents != 0;
    const QString integral = groupedDigits(cents / 100, locale);
    const QString text = integral + locale.decimalPoint() + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar('0'));
    return negative ? locale.negativeSign() + text : text;
}

QString summaryLine(qsizetype count, double total, const QLocale& locale)
{
    const QList<QPair<QString, QString>> pieces = {
        {QStringLiteral("Liczba wpisów: "), QString::number(count)},
        {QStringLiteral("Wartość: "), formatTotal(total, locale)},
    };
    QString line;
    for (const auto& [label, value] : pieces) {
        if (value.trimmed().isEmpty())
            continue;
        if (line.isEmpty())
            line = (label + value).trimmed();
        else
            line += QStringLiteral(" | ") + label + value;
    }
    return line;
}

QString documentLabel(const DA_Item& item, bool customs)
{
    return customs ? item.ownNumber : item.displayName();
}

QString infoTitle(const DA_Item* item, bool customs)
{
    const QString caption = GetText(QStringLiteral("KOM"), QStringLiteral("Załączniki do dokumentu:"));
    const QString label = item ? documentLabel(*item, customs)
                               : QStringLiteral("[") +
                                     GetText(QStringLiteral("KOM"), QStringLiteral("nie wybrano dokumentu")) +
                                     QStringLiteral("]");
    // User text goes into rich text: escape it.
    return QStringLiteral("<p align=\"left\" style=\"margin-left:1px\"> ") + caption.toHtmlEscaped() +
           QStringLiteral(" <b>") + label.toHtmlEscaped() + QStringLiteral("</b></p>");
}

} // namespace ListSummary
