#pragma once
#include "import/JetTable.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// What a conversion of a Windows-edition archive did.
struct WindowsArchiveReport
{
    QString archivePath;          // the new archive
    QString reportPath;           // the text file beside it
    int customsRows = 0;
    int generalRows = 0;
    int copiedFiles = 0;
    // Each named file not in ZV_Files: its group, document, attachment and file label.
    QStringList missingFiles;
    QStringList ungroupedRows;    // each row no group of the list shows: the document and its group code
    QMap<int, int> documentsInGroup;   // documents per visible group code
    QStringList failedCopies;     // stored names in ZV_Files whose copy failed (disk full, no rights)
    QString reportError;          // why the report file could not be written; empty when it was
    // Tables of the Jet file that gave another number of rows than they hold: the file is
    // damaged and the new archive lacks rows.
    QList<JetRowShortfall> shortfalls;

    // The lines of the report file and the final message.
    QString text() const;
};

// Takes over an archive kept by the Windows edition: its Jet file "skrytn.skdb" with
// ZV_ITEMS and DK_ITEMS and the ZV_Files folder beside it. A new SQLite archive is
// written into another folder with every row; the Jet file and its folder are only read.
namespace WindowsArchiveConversion {

// A Jet file holding both document tables.
bool isWindowsArchive(const QString& path);

// A new folder "Skrytnik" beside the old data folder.
QString defaultTargetFolder(const QString& jetPath);

// progress(done, total) after each slice of work; returning false cancels, and then
// nothing is left in the target folder but what was there before and copied files.
// False with *error set when the conversion failed or was cancelled.
bool convert(const QString& jetPath, const QString& targetFolder, WindowsArchiveReport* report, QString* error,
             const std::function<bool(qint64, qint64)>& progress = {});

} // namespace WindowsArchiveConversion
