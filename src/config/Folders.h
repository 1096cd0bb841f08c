#pragma once
#include <QDateTime>
#include <QString>

struct ProgramState;

// Where the program keeps its settings, data and working copies.
namespace Folders {

// Settles every folder and file of the state for the program file at programFilePath,
// creates the configuration, data and working folders, copies the legacy group and
// binder files into the data folder when missing, and reads the settings file.
void resolve(ProgramState& state, const QString& programFilePath);

// The installed edition's configuration folder: ~/.config/varnhold/skrytnik/.
QString installedConfigFolder();

// Export, preview and temporary folders under the data folder, created. The preview
// and temporary folders are this run's own: "Podglad/skrytnik-xxxxxxxx/" and
// "Temp/skrytnik-xxxxxxxx/", made exclusively.
void buildWorkingFolders(ProgramState& state);

// Removes the program's leftovers under the data folder's "Temp" and "Podglad": files
// inside folders of runs ("skrytnik-" + 8 letters or digits) last touched more than a
// day before now and held open by no process, then the folders left empty (a run's
// folder only when it is not this run's and is itself a day old). Nothing outside
// such folders is touched. Returns the number of files removed.
int removeLeftovers(const ProgramState& state, const QDateTime& now = QDateTime::currentDateTime());

// This run's own preview and temporary folders, when empty.
void removeOwnEmptyFolders(const ProgramState& state);

// The archive's paths, attachment folder, data folder, working folders and group and
// binder files for archivePath, without creating anything (for read-only use).
void setArchivePaths(ProgramState& state, const QString& archivePath);

// A server archive: the address stands where the file path stands, and sharedFolder
// (which every PC mounts) holds what sits beside an archive file.
void setServerArchivePaths(ProgramState& state, const QString& address, const QString& sharedFolder);
void adoptServerArchive(ProgramState& state, const QString& address, const QString& sharedFolder);

// After an archive was opened: archive paths, attachment folder, data folder and
// working folders follow the archive's folder; group and binder files move along
// (copied from the configuration folder when missing).
void adoptArchive(ProgramState& state, const QString& archivePath);

// Copies configFolder/<name> to dataFolder/<name> unless the target exists.
void copyLegacyDictionaries(ProgramState& state);

// Default path offered for a new archive: data folder + "skrytn.skdb".
QString defaultArchivePath(const ProgramState& state);

} // namespace Folders
