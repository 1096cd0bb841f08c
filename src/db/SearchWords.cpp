/*
 * Cuts the search text into words in one pass from left to right. A quote opens a quoted word only
 * as its first character, so ab"c d" gives the two words ab"c and d".
 */
#include "db/SearchWords.h"

namespace {
bool isSeparator(QChar c)
{
    // The category test adds the control characters above 0x20, such as DEL; a no-break space does
    // not separate.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}
} // namespace

QStringList splitSearchWords(const QString& text)
{
    QStringList words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isSeparator(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString word;
        if (text.at(i) == QChar('"')) {
            ++i;
            // Without a closing quote the word runs to the end of the text.
            while (i < n) {
                if (text.at(i) == QChar('"')) {
                    // Looking one character ahead tells a doubled quote from the closing one: "a
                    // ""b"" c" gives a "b" c.
                    if (i + 1 < n && text.at(i + 1) == QChar('"')) {
                        word += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text.at(i++);
            }
            // Text glued to the closing quote belongs to the same word.
            while (i < n && !isSeparator(text.at(i)))
                word += text.at(i++);
        } else {
            while (i < n && !isSeparator(text.at(i)))
                word += text.at(i++);
        }
        // An empty pair of quotes leaves no word.
        if (!word.isEmpty())
            words << word;
    }
    return words;
}
