#include "config/Folders.h"
#include "config/Portable.h"
#include "config/ProgramData.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QChar('/')) ? clean : clean + QChar('/');
}

QString join(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

} // namespace

namespace Folders {

namespace {

void setWorkingFolderPaths(ProgramState& state)
{
    state.exportFolder = withSlash(join(state.dataFolder, QStringLiteral("Eksport")));
    state.previewFolder = withSlash(join(state.dataFolder, QStringLiteral("Podglad")));
    state.tempFolder = withSlash(join(state.dataFolder, QStringLiteral("Temp")));
}

void setDictionaryPaths(ProgramState& state)
{
    state.groupFile = join(state.dataFolder, QStringLiteral("grupy.ini"));
    state.binderFile = join(state.dataFolder, QStringLiteral("segregatory.ini"));
}

} // namespace

QString installedConfigFolder()
{
    return withSlash(join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                          QStringLiteral("varnhold/skrytnik")));
}

void buildWorkingFolders(ProgramState& state)
{
    setWorkingFolderPaths(state);
    QDir().mkpath(state.exportFolder);
    QDir().mkpath(state.tempFolder);
    QDir().mkpath(state.previewFolder);
}

void copyLegacyDictionaries(ProgramState& state)
{
    setDictionaryPaths(state);
    // QFile::copy never overwrites an existing target.
    if (!state.legacyGroupFile.isEmpty() && !QFile::exists(state.groupFile))
        QFile::copy(state.legacyGroupFile, state.groupFile);
    if (!state.legacyBinderFile.isEmpty() && !QFile::exists(state.binderFile))
        QFile::copy(state.legacyBinderFile, state.binderFile);
}

void resolve(ProgramState& state, const QString& programFilePath)
{
    const QFileInfo program(programFilePath);
    state.programFolder = withSlash(program.absolutePath());
    state.programDataFolder = ProgramData::folder(state.programFolder);
    // Shipped translations come from the program's files; the user's additions go to
    // the configuration folder.
    langAdmin().setShippedFolder(state.programDataFolder);
    state.databaseTemplate = join(state.programFolder, QStringLiteral("baza.temp"));
    if (!QFile::exists(state.databaseTemplate))
        state.databaseTemplate = join(state.programFolder, QStringLiteral("baza.mdb"));

    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    state.otherProgramSettings = join(appData, QStringLiteral("varnhold/mirovex/mx.ini"));

    PortableAdmin& portable = PortableAdmin::instance();
    state.portable = portable.setUp(programFilePath, QStringLiteral("SkrytnikPortable"));

    state.configFolder = state.portable ? withSlash(join(state.programFolder, QStringLiteral("Config")))
                                        : installedConfigFolder();
    QDir().mkpath(state.configFolder);
    state.settingsFile = join(state.configFolder, QStringLiteral("sk.ini"));
    state.columnFile = join(state.configFolder, QStringLiteral("column.ini"));
    state.columnFilesFile = join(state.configFolder, QStringLiteral("column_files.ini"));
    state.legacyGroupFile = join(state.configFolder, QStringLiteral("grupy.ini"));
    state.legacyBinderFile = join(state.configFolder, QStringLiteral("segregatory.ini"));

    if (state.portable) {
        state.dataFolder = withSlash(join(portable.portableRoot(), QStringLiteral("Dane")));
    } else {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString older = join(documents, QStringLiteral("ZV - Skrytnik"));
        state.dataFolder = withSlash(QFileInfo(older).isDir() ? older : join(documents, QStringLiteral("Skrytnik")));
    }
    QDir().mkpath(state.dataFolder);
    copyLegacyDictionaries(state);
    buildWorkingFolders(state);
    state.settings = Settings::read(state.settingsFile);
}

void setServerArchivePaths(ProgramState& state, const QString& address, const QString& sharedFolder)
{
    state.archiveFolder = withSlash(QFileInfo(sharedFolder).absoluteFilePath());
    state.archivePath = address;
    state.attachmentFolder = withSlash(join(state.archiveFolder, QStringLiteral("ZV_Files")));
    // Groups and binders are shared; previews and temporary copies stay on this PC.
    state.groupFile = join(state.archiveFolder, QStringLiteral("grupy.ini"));
    state.binderFile = join(state.archiveFolder, QStringLiteral("segregatory.ini"));
    setWorkingFolderPaths(state);
}

void adoptServerArchive(ProgramState& state, const QString& address, const QString& sharedFolder)
{
    setServerArchivePaths(state, address, sharedFolder);
    QDir().mkpath(state.attachmentFolder);
    buildWorkingFolders(state);
}

void setArchivePaths(ProgramState& state, const QString& archivePath)
{
    const QFileInfo info(archivePath);
    state.archiveFolder = withSlash(info.absolutePath());
    state.archivePath = info.absoluteFilePath();
    state.attachmentFolder = withSlash(join(state.archiveFolder, QStringLiteral("ZV_Files")));
    state.dataFolder = state.archiveFolder;
    setWorkingFolderPaths(state);
    setDictionaryPaths(state);
}

void adoptArchive(ProgramState& state, const QString& archivePath)
{
    setArchivePaths(state, archivePath);
    QDir().mkpath(state.attachmentFolder);
    QDir().mkpath(state.dataFolder);
    buildWorkingFolders(state);
    copyLegacyDictionaries(state);
}

QString defaultArchivePath(const ProgramState& state)
{
    return join(state.dataFolder, QStringLiteral("skrytn.skdb"));
}

} // namespace Folders
