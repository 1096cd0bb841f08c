/*
 * Encodes text for use in mail headers and bodies, and computes the size that base64 output will
 * have. Header values pass through headerSafe() first, then go out either as plain ASCII or as
 * base64 encoded words cut by utf8Runs(). Body text and parameters are built token by token, so an
 * escape such as "=C5" or "%C5" is never split between lines. The functions keep no state between
 * calls.
 */
#include "mail/MimeText.h"

#include <QList>

namespace mime {

namespace {

// A full word is 10 characters of prefix, 60 of base64 and 2 of suffix, 72 in all, within the
// limit of 75. As 45 divides by 3, a full run needs no padding.
constexpr int kWordPayload = 45;       // bytes per encoded word: 60 base64 characters
constexpr int kFoldAt = 76;

// DEL (127) counts as not ASCII, while control characters below 32 pass, so callers clean the text
// with headerSafe() first.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 126)
            return false;
    return true;
}

// Splits UTF-8 bytes into runs of at most max bytes that never cut a letter apart.
QList<QByteArray> utf8Runs(const QByteArray& utf8, int max)
{
    QList<QByteArray> runs;
    qsizetype start = 0;
    while (start < utf8.size()) {
        // If a two-byte letter occupies bytes 44 and 45, the end moves from 45 back to 44 and the
        // letter opens the next run. Keeping end above start + 1 guarantees progress even on
        // malformed bytes.
        qsizetype end = std::min<qsizetype>(start + max, utf8.size());
        // Step back over continuation bytes so a letter stays whole.
        while (end < utf8.size() && end > start + 1 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        runs << utf8.mid(start, end - start);
        start = end;
    }
    return runs;
}

char hexDigit(int v)
{
    // The mask lets callers pass a whole byte to get its low digit.
    return "0123456789ABCDEF"[v & 15];
}

} // namespace

QString headerSafe(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return out.trimmed();
}

QByteArray encodedWords(const QString& text)
{
    QByteArray out;
    for (const QByteArray& run : utf8Runs(text.toUtf8(), kWordPayload)) {
        // Readers drop the blank between neighbouring encoded words, so the fold adds nothing to
        // the decoded text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + run.toBase64() + "?=";
    }
    return out;
}

QByteArray unstructuredHeader(const char* name, const QString& value)
{
    const QString text = headerSafe(value);
    QByteArray line = QByteArray(name) + ":";
    // Splitting at each single blank yields empty words for repeated blanks, and joining them
    // again restores the same spacing.
    const QStringList words = text.split(QLatin1Char(' '));
    bool plain = isAscii(text);
    for (const QString& w : words)
        if (w.size() > 70)
            plain = false;
    if (!plain)
        return line + " " + encodedWords(text) + "\r\n";
    QByteArray out;
    for (const QString& w : words) {
        // The second condition keeps the first word beside the header name. After "Subject:" (8
        // characters) a word of 70 would reach 79, yet it stays there, as a fold would leave the
        // first line without a value.
        if (line.size() + 1 + w.size() > kFoldAt && line.size() > qsizetype(strlen(name)) + 1) {
            out += line + "\r\n";
            line.clear();
        }
        line += " " + w.toLatin1();
    }
    return out + line + "\r\n";
}

QByteArray displayName(const QString& name)
{
    const QString text = headerSafe(name);
    if (!isAscii(text))
        return encodedWords(text);
    QByteArray quoted = "\"";
    for (QChar c : text) {
        // Inside a quoted string these two would end the string or escape the next character, so
        // each gets a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + "\"";
}

QByteArray extendedParameter(const char* name, const QString& value)
{
    // Percent-encode everything outside attribute-char, then cut between escapes.
    const QByteArray utf8 = value.toUtf8();
    QList<QByteArray> pieces;
    // Only the first piece carries the charset prefix. Its 7 characters count toward the limit of
    // 60, which leaves 53 for the value.
    QByteArray piece = "UTF-8''";
    for (char ch : utf8) {
        const uchar c = uchar(ch);
        QByteArray token;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '!' || c == '+';
        if (plain)
            token = QByteArray(1, char(c));
        else
            token = QByteArray("%") + hexDigit(c >> 4) + hexDigit(c);
        if (piece.size() + token.size() > 60) {
            pieces << piece;
            piece.clear();
        }
        piece += token;
    }
    pieces << piece;
    QByteArray out;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        out += ";\r\n " + QByteArray(name) + "*" + QByteArray::number(i) + "*=" + pieces.at(i);
    return out;
}

QByteArray quotedPrintable(const QString& text)
{
    QString normal = text;
    // CR LF has to be replaced before the lone CR, or each pair would turn into two line breaks.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QStringList lines = normal.split(QLatin1Char('\n'));
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QByteArray bytes = lines.at(li).toUtf8();
        QByteArray line;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes.at(i));
            // A blank or tab at the end of a line may be stripped on the way, so there it is
            // written as =20 or =09.
            const bool last = i + 1 == bytes.size();
            QByteArray token;
            // A dot at a line's start is escaped too: the SMTP end marker stays unambiguous.
            const bool literal = ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) &&
                                 !(c == '.' && line.isEmpty());
            if (literal)
                token = QByteArray(1, char(c));
            else
                token = QByteArray("=") + hexDigit(c >> 4) + hexDigit(c);
            // One column is kept for the "=" of the soft break, so a line reaches 76 at most.
            if (line.size() + token.size() > kFoldAt - 1) {
                out += line + "=\r\n";
                line.clear();
                // The dot was judged literal when it stood mid-line; after the soft break it comes
                // first and needs the escape after all.
                if (token == ".")
                    token = "=2E";
            }
            line += token;
        }
        out += line;
        if (li + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

// For 58 bytes: 80 characters in 2 lines, plus one CR LF, makes 82. The last line has no break
// after it, and 0 bytes give 0.
qint64 base64Size(qint64 n)
{
    const qint64 chars = (n + 2) / 3 * 4;
    const qint64 lines = (chars + 75) / 76;
    return chars + (lines > 0 ? 2 * (lines - 1) : 0);
}

// The names come from fixed English tables because the header must not follow the user's locale.
// An offset of -12600 seconds is -210 minutes and prints as "-0330"; the sign is taken before the
// absolute value is split. The date must be valid, since day and month index the tables.
QByteArray dateValue(const QDateTime& when)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    const int offset = when.offsetFromUtc() / 60;
    const int absOffset = std::abs(offset);
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1], d.day(),
                             months[d.month() - 1], d.year(), t.hour(), t.minute(), t.second(),
                             offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
        .toLatin1();
}

} // namespace mime
