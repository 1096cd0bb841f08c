#pragma once
#include <QString>
#include <QStringList>

// Splits the search box text into words: blanks and control characters separate
// words; a word that begins with a double quote runs to the closing quote and may
// hold blanks ("" inside stands for one quote).
QStringList splitSearchWords(const QString& text);
