#pragma once
#include <QByteArray>
#include <QString>

// Entry names of backup copies. Copies are written the way the Windows edition writes
// them (names in the OEM code page CP852, no Unicode flag) whenever the name fits
// CP852 and its bytes do not also read as UTF-8; other names are written as flagged
// UTF-8.
namespace zipnames {

// CP852 bytes of text, or an empty result (with *fits false) when a character has no
// CP852 code.
QByteArray toCp852(const QString& text, bool* fits);
QString fromCp852(const QByteArray& bytes);

// True when bytes hold a non-ASCII byte and are valid UTF-8 as a whole.
bool readsAsUtf8(const QByteArray& bytes);

// The name of an entry as stored: UTF-8 when the archive marks it so or when the bytes
// read as UTF-8 with non-ASCII in them (Info-ZIP's `zip` on Linux writes UTF-8 names
// without the flag); else CP852 (copies of the Windows edition).
QString decode(const QByteArray& raw, bool markedUtf8);

// A stored name checked for extraction: the result is a relative path that stays
// inside the target folder. '\' becomes '/' when backslashSeparates (names written on
// Windows, where it cannot be part of a name); on Linux it is an ordinary character of
// a name. Empty, with *problem set, for an absolute path, a drive letter, a ".." part
// or an empty name. Other characters, control characters too, are legal in Linux names
// and are kept.
QString safeRelativePath(const QString& name, QString* problem, bool backslashSeparates = true);

} // namespace zipnames
