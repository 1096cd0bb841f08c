#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// Pieces of an Internet message: encoded header words, parameters, body encodings.
// Every line produced ends with CR LF and stays far below 998 octets.
namespace mime {

// Header text with line breaks and other control characters turned into blanks, so
// that a value can never start a header of its own.
QString headerSafe(const QString& text);

// A whole header "Name: value" with the value as plain ASCII words folded at blanks,
// or, when it holds other letters or over-long words, as UTF-8 encoded words (RFC 2047).
QByteArray unstructuredHeader(const char* name, const QString& value);

// A display name for an address: a quoted string when ASCII, encoded words otherwise.
QByteArray displayName(const QString& name);

// RFC 2047 encoded words for text, each at most 75 characters, never splitting a letter,
// joined by CR LF + blank.
QByteArray encodedWords(const QString& text);

// "; name*0*=UTF-8''...;\r\n name*1*=..." (RFC 2231), continued so that no line grows long.
QByteArray extendedParameter(const char* name, const QString& value);

// Quoted-printable body text (UTF-8); any line break of the input becomes CR LF.
QByteArray quotedPrintable(const QString& text);

// Size of the base64 form of n bytes in lines of 76 characters joined by CR LF.
qint64 base64Size(qint64 n);

// The Date header value: "Wed, 16 Dec 2026 12:51:42 +0100".
QByteArray dateValue(const QDateTime& when);

} // namespace mime
