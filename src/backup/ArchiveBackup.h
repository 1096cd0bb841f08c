#pragma once
#include "backup/JobControl.h"

#include <QString>
#include <QStringList>

// A ZIP copy of an archive: its database file (a consistent snapshot, under its own
// name), every file of its files folder under "ZV_Files/" and its group and binder
// files. The snapshot is taken first; the files folder is listed at that same moment,
// so every file the copied database lists is in the copy, whatever other connections
// or processes add meanwhile. A listed file that cannot be read whole fails the copy.
// The copy is written under a temporary name of its own beside the target, read back
// and checked, and only then given its name, never over an existing file: when the
// name is taken, " (2)", " (3)" ... go before ".zip". A stopped or failed copy leaves
// nothing.
namespace ArchiveBackup {

struct Outcome
{
    enum Status { Done, Stopped, Failed };
    Status status = Failed;
    QString copyPath;   // the finished copy (Done); may carry a " (n)" the asked-for name did not
    QString message;    // what to tell the user, for every status
    // Stored names the database lists that were not in the files folder when the
    // snapshot was taken (lost before the copy began); the message names them too.
    QStringList missing;
};

Outcome make(const QString& archivePath, const QString& copyPath, const JobControl& control);

} // namespace ArchiveBackup
