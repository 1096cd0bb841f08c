#pragma once
#include <QDateTime>
#include <QString>

// Names of backup copies and of what goes into them.
namespace CopyName {

// The language text of section "KOM" for "skrytn_Kopia".
QString prefix();
// folder/<prefix>_yyyy-MM-dd hh-mm-ss.zip (hours 00 to 23).
QString forMoment(const QString& folder, const QDateTime& when, const QString& prefix);

// Files that are compressed already (pictures, PDF, archives, office files): they are
// stored as they are, since deflating them again costs time and saves nothing.
bool isCompressedAlready(const QString& fileName);

} // namespace CopyName
