#pragma once
#include "config/Binders.h"
#include "config/FileFolders.h"
#include "config/Settings.h"

#include <QString>

// Program-wide state, one instance for the process: folders, the open archive's
// paths, the current group and the settings. Folder paths end with '/'.
struct ProgramState
{
    static ProgramState& instance();

    QString version = QStringLiteral(SKRYTNIK_VERSION);

    // Folders and files settled by folder resolution.
    QString programFolder;         // folder of the running program file
    QString programDataFolder;     // shipped files: LANG/, help/ (installed: <prefix>/share/skrytnik/)
    QString databaseTemplate;      // program folder + "baza.temp", else + "baza.mdb"
    QString configFolder;          // ~/.config/varnhold/skrytnik/ (portable: program folder + "Config/")
    QString settingsFile;          // configFolder + "sk.ini"
    QString columnFile;            // configFolder + "column.ini"
    QString columnFilesFile;       // configFolder + "column_files.ini"
    QString legacyGroupFile;       // configFolder + "grupy.ini"
    QString legacyBinderFile;      // configFolder + "segregatory.ini"
    QString otherProgramSettings;  // ~/.config/varnhold/mirovex/mx.ini
    QString dataFolder;            // Documents/Skrytnik/ (or an older "ZV - Skrytnik"); then the archive's folder
    QString groupFile;             // dataFolder + "grupy.ini"
    QString binderFile;            // dataFolder + "segregatory.ini"
    QString exportFolder;          // dataFolder + "Eksport/"
    QString previewFolder;         // dataFolder + "Podglad/"
    QString tempFolder;            // dataFolder + "Temp/"
    QString thumbnailFolder;       // XDG_CACHE_HOME/varnhold/skrytnik/thumbnails/ (portable: configFolder + "Miniatury/")

    // The open archive.
    QString archiveFolder;         // folder of the archive file
    QString archivePath;           // the archive file
    QString attachmentFolder;      // archiveFolder + "ZV_Files/"

    bool portable = false;
    bool loading = false;
    bool firstActivation = true;

    Settings settings;             // sk.ini as read at start, edited in place
    BinderList binders;            // binders of the current group, with their changed flag

    FileFolders fileFolders() const { return {attachmentFolder, previewFolder, tempFolder}; }

    // Current group code (kept in the settings as Grupy/CurrentGrupa).
    int currentGroup() const { return settings.currentGroup; }
    void setCurrentGroup(int code) { settings.currentGroup = code; }
};
