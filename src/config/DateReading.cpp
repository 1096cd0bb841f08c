/*
 * Turns a free-text date into one integer, and that integer or the full date into a sortable text.
 * The pieces between separators are read as numbers, and their count decides which forms are
 * tried. Years must have four digits, so a year can never pass for a month or day and the order of
 * the pieces settles itself.
 */
#include "config/DateReading.h"

#include <QStringList>

namespace {

bool isYear(int v) { return v >= 1000 && v <= 9999; }
bool isMonth(int v) { return v >= 1 && v <= 12; }
bool isDay(int v) { return v >= 1 && v <= 31; }

} // namespace

int ReadDateValue(const QString& text, QDate* fullDate)
{
    if (fullDate)
        *fullDate = QDate();
    if (text.isEmpty())
        return 0;
    QString normalised = text;
    // All separators become one, so mixed forms such as "15-03/2024" read too.
    for (QChar sep : {QChar('-'), QChar('/'), QChar('.')})
        normalised.replace(sep, QChar('#'));
    const QStringList pieces = normalised.split(QChar('#'));

    QList<int> numbers;
    bool allNumbers = true;
    for (const QString& p : pieces) {
        bool ok = false;
        const int v = p.toInt(&ok, 10);
        if (!ok) {
            allNumbers = false;
            break;
        }
        numbers << v;
    }

    switch (pieces.size()) {
    case 1:
        // A word is not a date attempt; a lone number must be a year.
        if (!allNumbers)
            return 0;
        return isYear(numbers[0]) ? numbers[0] * 440 : -1;
    case 2: {
        if (!allNumbers)
            return -1;
        const int a = numbers[0], b = numbers[1];
        if (isYear(a) && isMonth(b))
            return a * 440 + b * 32;
        if (isMonth(a) && isYear(b))
            return b * 440 + a * 32;
        return -1;
    }
    case 3: {
        if (!allNumbers)
            return -1;
        int y, m, d;
        if (isYear(numbers[0]) && isMonth(numbers[1]) && isDay(numbers[2])) {
            y = numbers[0]; m = numbers[1]; d = numbers[2];
        } else if (isDay(numbers[0]) && isMonth(numbers[1]) && isYear(numbers[2])) {
            d = numbers[0]; m = numbers[1]; y = numbers[2];
        } else {
            return -1;
        }
        const QDate date(y, m, d);
        // The range checks let 31-02-2024 through; only the calendar refuses it.
        if (!date.isValid())
            return -1;
        if (fullDate)
            *fullDate = date;
        // "15-03-2024" gives 890560 + 96 + 15 = 890671. Month and day add at most 415, below 440,
        // so the year can be divided out again.
        return y * 440 + m * 32 + d;
    }
    default:
        return 0;
    }
}

QString DateSortKey(const QString& text)
{
    if (text.isEmpty())
        return {};
    QDate full;
    const int value = ReadDateValue(text, &full);
    if (value <= 0)
        return QStringLiteral("!");
    if (!full.isValid())   // a year, or a month of a year
        full = QDate(value / 440, qMax(1, value % 440 / 32), 1);
    return full.toString(QStringLiteral("yyyy-MM-dd"));
}
