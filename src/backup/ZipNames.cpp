/*
 * Converts ZIP entry names between raw bytes and text, and turns a decoded name into a relative
 * path fit for extraction. Decoding takes UTF-8 when the entry is marked so or its bytes prove it,
 * and falls back to the CP852 table, which serves both directions. The path check works on decoded
 * text, so decoding comes first.
 */
#include "backup/ZipNames.h"

#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QStringList>

#include <array>

namespace zipnames {

namespace {

// CP852 codes 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// "C:..." names a drive on Windows, whatever follows.
bool startsWithDrive(const QString& path)
{
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

} // namespace

QByteArray toCp852(const QString& text, bool* fits)
{
    QByteArray out;
    out.reserve(text.size());
    *fits = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        // Works on UTF-16 units: a character outside the basic plane arrives as two surrogates,
        // neither of which is in the table, so the name does not fit.
        int code = -1;
        for (int i = 0; i < 128 && code < 0; ++i)
            if (kCp852High[i] == u)
                code = 0x80 + i;
        if (code < 0) {
            *fits = false;
            // The part converted so far is dropped; *fits tells this empty result from that of an
            // empty text.
            return {};
        }
        out.append(char(code));
    }
    return out;
}

QString fromCp852(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // The table starts at code 0x80, so byte 0x88 reads entry 8, U+0142.
        out.append(u < 0x80 ? QChar(u) : QChar(kCp852High[u - 0x80]));
    }
    return out;
}

bool readsAsUtf8(const QByteArray& bytes)
{
    bool high = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        high = true;
        int more = 0;
        char32_t code = 0;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII and are left out, which is why
        // the overlong check below has no case for two-byte sequences.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            code = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C5 82 starts with 0x05 and becomes 0x05 << 6 |
            // 0x02 = 0x142.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and codes past U+10FFFF are no UTF-8.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += 1 + more;
    }
    // Pure ASCII gives false, which does no harm in decode(), as both readings agree below 0x80.
    return high;
}

QString decode(const QByteArray& raw, bool markedUtf8)
{
    // C5 82 reads as U+0142 here, though CP852 would give two characters; a lone 88 is no valid
    // UTF-8 and gives U+0142 through the table.
    return markedUtf8 || readsAsUtf8(raw) ? QString::fromUtf8(raw) : fromCp852(raw);
}

QString safeRelativePath(const QString& name, QString* problem, bool backslashSeparates)
{
    QString path = name;
    if (backslashSeparates)
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested after the replacement, so "\x" and "\\server\share" are refused as absolute too.
    if (path.startsWith(QLatin1Char('/'))) {
        *problem = kom("ścieżka bezwzględna");
        return {};
    }
    // A drive only where names are Windows names; "C:x" is a plain Linux name.
    if (backslashSeparates && startsWithDrive(path)) {
        *problem = kom("litera dysku");
        return {};
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        *problem = kom("pusta nazwa");
        return {};
    }
    // Refused wherever it stands and not resolved: "a/../b" fails although it would stay inside,
    // while "..a" is an ordinary name.
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {
            *problem = kom("wyjście poza folder (\"..\")");
            return {};
        }
    }
    QStringList kept;
    for (const QString& part : parts)
        if (part != QLatin1String("."))
            kept << part;
    // Reached by names made of "." parts alone, such as "./".
    if (kept.isEmpty()) {
        *problem = kom("pusta nazwa");
        return {};
    }
    // A trailing '/' marks a folder entry in a ZIP and is kept: "a//./b/" becomes "a/b/".
    return kept.join(QLatin1Char('/')) + (path.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
}

} // namespace zipnames
