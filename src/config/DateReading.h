#pragma once
#include <QDate>
#include <QString>

// The one reader of the free-text dates of the documents ("Data wystawienia", "Data
// ważności", a binder's dates): the editors' check and the list's date sort both
// read a text through it, so a text the editor takes as a date sorts as that date.
// "2024", "03/2024", "2024-03", "15-03-2024", "5-3-2024", "2024.03.15" all read; the
// separators are "-", "/" and "."; a three-part date must exist in the calendar.

// -1: not a date; 0: empty, or a text that is not meant as a number (letters);
// otherwise year * 440 + month * 32 + day, with the missing parts 0.
// When fullDate is given it receives the date of a valid three-part text and an
// invalid QDate otherwise.
int ReadDateValue(const QString& text, QDate* fullDate = nullptr);

// Whether a date field should be marked as holding a wrong date.
inline bool IsWrongDate(const QString& text) { return ReadDateValue(text) == -1; }

// Sort key: empty for an empty text; "yyyy-MM-dd" for a text that reads as a date (a
// year alone as 1 January, a month as its first day); "!" for any other text, which
// sorts before every date.
QString DateSortKey(const QString& text);
