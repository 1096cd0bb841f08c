#pragma once
#include <QString>
#include <QStringList>

// The scan files this run made in the temporary folder (raw pages, JPEG pages and
// their turned copies). The callers copy what they keep into the store, so all of
// them go when the scan dialog is reset and when the program ends.
namespace ScanFiles {

// Remembers a file to remove later; thread-safe.
void remember(const QString& path);
// Deletes every remembered file that still exists and forgets them all.
void removeAll();
QStringList remembered();

} // namespace ScanFiles
