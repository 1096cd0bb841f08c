#include "config/AmountReading.h"

#include <charconv>
#include <cmath>

namespace {

// Every three digits with the locale's separator; some locales' own grouping skips
// four-digit numbers and then groups the rest wrongly.
QString groupedDigits(qint64 value, const QLocale& locale)
{
    const QString digits = QString::number(value);
    // A plain space becomes a no-break one: a total never wraps in a cell.
    QString separator = locale.groupSeparator();
    separator.replace(QChar(' '), QChar(0x00A0));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

namespace Amounts {

NumberReader::NumberReader(const QLocale& locale) : m_locale(locale)
{
    // Locales with other digits or signs are left to the locale.
    m_plainPossible = locale.zeroDigit() == QStringLiteral("0") && locale.negativeSign() == QStringLiteral("-");
}

namespace {

// A plain number with its spaces dropped: optional "-", digits, at most one "." or ","
// followed by digits. The shape is what the locale's validation can depend on.
struct PlainNumber
{
    char whole[24]{};
    char fraction[24]{};
    int wholeDigits = 0;
    int fractionDigits = 0;
    bool negative = false;
    char separator = 0;

    bool read(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u' ' || u == 0x00A0 || u == 0x202F)
                continue;
            if (u >= u'0' && u <= u'9') {
                int& n = separator ? fractionDigits : wholeDigits;
                if (n >= 23)
                    return false;
                (separator ? fraction : whole)[n++] = char(u);
            } else if (u == u'-' && !negative && wholeDigits == 0) {
                negative = true;
            } else if ((u == u'.' || u == u',') && !separator && wholeDigits > 0) {
                separator = char(u);
            } else {
                return false;
            }
        }
        return wholeDigits > 0 && (!separator || fractionDigits > 0);
    }

    quint32 shape() const
    {
        return quint32(wholeDigits) | quint32(fractionDigits) << 5 | quint32(separator) << 10 |
               quint32(negative) << 18 | quint32(whole[0] == '0') << 19;
    }

    double value(bool joined) const
    {
        char text[52];
        int n = 0;
        if (negative)
            text[n++] = '-';
        for (int i = 0; i < wholeDigits; ++i)
            text[n++] = whole[i];
        if (separator && !joined)
            text[n++] = '.';
        for (int i = 0; i < fractionDigits; ++i)
            text[n++] = fraction[i];
        double v = 0.0;
        std::from_chars(text, text + n, v);
        return v;
    }
};

} // namespace

double NumberReader::read(const QString& text)
{
    PlainNumber plain;
    if (!m_plainPossible || !plain.read(text))
        return readNumber(text, m_locale);
    const quint32 shape = plain.shape();
    if (const auto known = m_byShape.find(shape); known != m_byShape.end()) {
        switch (known->second) {
        case Reading::Decimal: return plain.value(false);
        case Reading::Joined: return plain.value(true);
        case Reading::Zero: return 0.0;
        }
    }
    // Learn the shape from the locale, only from a text whose readings all differ.
    const double read = readNumber(text, m_locale);
    const double decimal = plain.value(false);
    const double joined = plain.value(true);
    const bool isDecimal = read == decimal;
    const bool isJoined = plain.separator && read == joined;
    const bool isZero = read == 0.0;
    if (int(isDecimal) + int(isJoined) + int(isZero) == 1)
        m_byShape.emplace(shape, isDecimal ? Reading::Decimal : isJoined ? Reading::Joined : Reading::Zero);
    return read;
}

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
    if (!ok) {
        QString t2 = t;
        v = locale.toDouble(t2.replace(QChar('.'), QChar(',')), &ok);
    }
    if (!ok) {
        QString t3 = t;
        v = locale.toDouble(t3.replace(QChar(','), QChar('.')), &ok);
    }
    // "nan" and "inf" read as numbers in every locale; one of them would void a total.
    return ok && std::isfinite(v) ? v : 0.0;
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

} // namespace Amounts
