#pragma once
#include "backup/JobControl.h"

#include <QString>

// Unpacks a backup copy into "<chosen folder>/Skrytnik". The copy is read into a
// temporary folder beside the target, which becomes "Skrytnik" only when every entry
// was written whole and its database opens; a refused, damaged, stopped or failed
// restore leaves no "Skrytnik" folder and nothing else behind. Entries that would land
// outside the target (absolute paths, "..", drive letters, symbolic links) refuse the
// whole copy. Copies of the Windows edition ('\' separators, CP852 names) are read;
// in entries made on Linux '\' and every other character but '/' belong to the name,
// so any Linux file name comes back as it was.
namespace ArchiveRestore {

struct Outcome
{
    enum Status { Done, Refused, Stopped, Failed };
    Status status = Failed;
    QString target;          // <chosen folder>/Skrytnik
    QString databasePath;    // the restored database file (Done)
    bool databaseOpens = false;   // false for a Jet file of the Windows edition, which is restored as it is
    QString message;         // what to tell the user, for every status
};

QString targetFolder(const QString& chosenFolder);

// The quick checks made before any work: a missing copy file, a missing folder, a
// "Skrytnik" folder already there. Empty when none applies, else the message.
QString refusal(const QString& copyFile, const QString& chosenFolder);

Outcome restore(const QString& copyFile, const QString& chosenFolder, const JobControl& control);

} // namespace ArchiveRestore
