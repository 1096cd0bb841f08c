#pragma once
#include <QDate>
#include <QString>

// Reading of the free-text dates typed in the document editors.
// -1: not a date; 0: empty, or a text that is not meant as a number (letters);
// otherwise year * 440 + month * 32 + day, with the missing parts 0.
// "2024", "03/2024", "2024-03", "15-03-2024", "2024.03.15" all read; a three-part date
// must exist in the calendar. When fullDate is given it receives the date of a valid
// three-part text and an invalid QDate otherwise.
int ReadDateValue(const QString& text, QDate* fullDate = nullptr);

// Whether a date field should be marked as holding a wrong date.
inline bool IsWrongDate(const QString& text) { return ReadDateValue(text) == -1; }
