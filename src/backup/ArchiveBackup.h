#pragma once
#include "backup/JobControl.h"

#include <QString>

// A ZIP copy of an archive: its database file (a consistent snapshot, under its own
// name), every file of its files folder under "ZV_Files/" and its group and binder
// files. The copy is written under a temporary name beside the target, read back and
// checked, and only then given its name; a stopped or failed copy leaves nothing.
namespace ArchiveBackup {

struct Outcome
{
    enum Status { Done, Stopped, Failed };
    Status status = Failed;
    QString copyPath;   // the finished copy (Done)
    QString message;    // what to tell the user, for every status
};

Outcome make(const QString& archivePath, const QString& copyPath, const JobControl& control);

} // namespace ArchiveBackup
