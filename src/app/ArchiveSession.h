#pragma once
#include "config/Vocabulary.h"
#include <QString>

#include <functional>

class DA_Baza;
class GroupList;
class TBazaDM;
struct ProgramState;

// Opening an archive and preparing a new one: the work both the desktop program and
// the command line do before they show or touch a list.
namespace ArchiveSession {

// Connects to path. On failure *error holds the text to show: the "cannot connect"
// message with the path and the connection's own reason.
bool connect(TBazaDM& dm, const ProgramState& state, const QString& path, QString* error = nullptr);

// After a successful connect: folders follow the archive, groups (six defaults when the
// file has none) and the current group's binders are read, the current group is made
// to name a shown group, and the list query runs.
void adopt(ProgramState& state, DA_Baza& baza, const QString& path);

// The shared files folder of a server archive: this PC's own choice in sk.ini
// (section [FolderySerwerow], key = the address) wins over the archive's setting.
QString serverFilesFolder(const ProgramState& state, TBazaDM& dm);
// The archive's setting of its shared files folder.
inline const QString kFilesFolderSetting = QStringLiteral("FolderPlikow");

// Why a server archive is not zipped, and how it is backed up instead.
QString serverBackupExplanation(const QString& address, const QString& filesFolder);

// connect + adopt.
bool open(ProgramState& state, TBazaDM& dm, DA_Baza& baza, const QString& path, QString* error = nullptr);

// Reads the group file and the binders of the current group (which is corrected first).
void loadGroupsAndBinders(ProgramState& state, DA_Baza& baza);
// The current group's binders read from or written to the binder file; a failure is
// told through UserDialogs with the group's name. True when it worked.
bool readBinders(ProgramState& state, const GroupList& groups);
bool writeBinders(const ProgramState& state, const GroupList& groups);
// The message of a binder file that could not be written, for a write made elsewhere.
void tellBindersNotWritten(const ProgramState& state, const GroupList& groups);

// The saved group when it exists and is shown; else the first shown group; else the
// first group; else the saved code unchanged.
int sensibleGroup(const GroupList& groups, int saved);

// "Skrytnik[ PORTABLE] v.<version> [<archive path>]".
QString caption(const ProgramState& state);

// A new archive at path: the file is created (from the template when it is an archive
// this program can open, else empty) only when missing; empty "grupy.ini" and
// "segregatory.ini" are written beside it only when missing. True when the archive
// file exists afterwards.
bool prepareNewArchive(const QString& path, const QString& templatePath);
// Empty "grupy.ini" and "segregatory.ini" in folder, each only when missing.
void prepareDictionaries(const QString& folder);
// Only the archive file of prepareNewArchive (the portable edition's fixed archive).
bool ensureArchiveFile(const QString& path, const QString& templatePath);

// Runs attempt(path) until it gives Opened or GivenUp. A Failed attempt is
// retried once with the same path; after that the empty path is passed, which makes
// the attempt offer the selection dialog instead of failing the same way again. An
// attempt that keeps failing is not run more than kOpenAttempts times in all: then the
// failure is logged and told through UserDialogs, and the result is Failed.
inline constexpr int kOpenAttempts = 5;
OpenOutcome repeatOpen(const std::function<OpenOutcome(const QString&)>& attempt, const QString& path);

} // namespace ArchiveSession
