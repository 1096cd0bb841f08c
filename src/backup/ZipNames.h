#pragma once
#include <QByteArray>
#include <QString>

// Entry names of backup copies. Copies are written the way the Windows edition writes
// them (names in the OEM code page CP852, no Unicode flag) whenever the name fits
// CP852; other names are written as flagged UTF-8.
namespace zipnames {

// CP852 bytes of text, or an empty result (with *fits false) when a character has no
// CP852 code.
QByteArray toCp852(const QString& text, bool* fits);
QString fromCp852(const QByteArray& bytes);

// The name of an entry as stored: UTF-8 when the archive marks it so, else CP852.
QString decode(const QByteArray& raw, bool markedUtf8);

// A stored name checked for extraction: '\' becomes '/', and the result is a relative
// path that stays inside the target folder. Empty, with *problem set, for an absolute
// path, a drive letter, a ".." part or a name with control characters.
QString safeRelativePath(const QString& name, QString* problem);

} // namespace zipnames
