#pragma once
#include <QDir>
#include <QString>
#include <QStringList>

// The names an archive keeps on disk beside its database file. Archives of the Windows
// edition and backup copies use the same names, so they never change.
namespace ArchiveLayout {

inline const QString kFilesFolder = QStringLiteral("ZV_Files");        // the stored files
inline const QString kGroupFile = QStringLiteral("grupy.ini");         // the group list
inline const QString kBinderFile = QStringLiteral("segregatory.ini");  // the binders of every group
inline const QString kArchiveFile = QStringLiteral("skrytn.skdb");     // a new archive's database file
// Working folders beside the archive (each run keeps its copies in a folder of its own inside).
inline const QString kTempFolder = QStringLiteral("Temp");             // scans, merged PDF files, reports
inline const QString kPreviewFolder = QStringLiteral("Podglad");       // preview copies
inline const QString kExportFolder = QStringLiteral("Eksport");        // exported files
// Inside a watched inbox folder: files claimed for filing, each taker in a folder of its
// own named "<host>~<pid>" (hidden, so scanners and phones never list it).
inline const QString kInboxClaimFolder = QStringLiteral(".skrytnik-pobrane");

// The group and binder files, the dictionaries that travel with an archive.
inline QStringList dictionaries() { return {kGroupFile, kBinderFile}; }

// The stored files folder of an archive folder (no trailing slash).
inline QString filesFolder(const QString& archiveFolder) { return QDir(archiveFolder).filePath(kFilesFolder); }
inline QString groupFile(const QString& archiveFolder) { return QDir(archiveFolder).filePath(kGroupFile); }
inline QString binderFile(const QString& archiveFolder) { return QDir(archiveFolder).filePath(kBinderFile); }

} // namespace ArchiveLayout
