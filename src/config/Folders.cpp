#include "config/Folders.h"
#include "config/ArchiveLayout.h"
#include "config/Portable.h"
#include "config/ProgramData.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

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

const QString& kTemp = ArchiveLayout::kTempFolder;
const QString& kPreview = ArchiveLayout::kPreviewFolder;

// "skrytnik-" and eight random letters or digits: the mark of a run's own folder.
const QRegularExpression& runFolderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^skrytnik-[a-z0-9]{8}$"));
    return pattern;
}

QString newRunFolderName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral("skrytnik-");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return name;
}

// A folder of this run's own inside parent, made exclusively when create is set (a
// name another run holds is never shared); without create, only a fresh name.
QString runFolder(const QString& parent, bool create)
{
    if (!create)
        return withSlash(join(parent, newRunFolderName()));
    QDir().mkpath(parent);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = join(parent, newRunFolderName());
        if (QDir().mkdir(candidate)) {
            QFile::setPermissions(candidate, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return withSlash(candidate);
        }
    }
    return withSlash(join(parent, newRunFolderName()));
}

// Temporary and preview copies go into folders of this run's own under "Temp" and
// "Podglad": everything in them is the program's, so the clean-up can tell its
// leftovers from a file the user put there, and two programs on one archive folder
// never overwrite each other's copies.
void setWorkingFolderPaths(ProgramState& state, bool create)
{
    state.exportFolder = withSlash(join(state.dataFolder, ArchiveLayout::kExportFolder));
    state.previewFolder = runFolder(join(state.dataFolder, kPreview), create);
    state.tempFolder = runFolder(join(state.dataFolder, kTemp), create);
}

// Paths held open by any process of ours (other users' processes cannot be seen, and
// their files are not in our folders).
QSet<QString> openFiles()
{
    QSet<QString> open;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : entries) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (!target.isEmpty())
                open.insert(target);
        }
    }
    return open;
}

// The newer of the modification and status-change times: a copy that kept its
// source's old modification time still counts as new.
QDateTime lastTouched(const QFileInfo& info)
{
    const QDateTime modified = info.lastModified(), changed = info.metadataChangeTime();
    return modified > changed ? modified : changed;
}

} // namespace

int removeLeftovers(const ProgramState& state, const QDateTime& now)
{
    const QDateTime before = now.addDays(-1);
    const QString ownPreview = QDir::cleanPath(state.previewFolder), ownTemp = QDir::cleanPath(state.tempFolder);
    int removed = 0;
    bool openKnown = false;
    QSet<QString> open;
    for (const QString& kind : {kTemp, kPreview}) {
        const QDir parent(join(state.dataFolder, kind));
        const QStringList runs = parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& run : runs) {
            if (!runFolderPattern().match(run).hasMatch())
                continue;   // not a folder of ours: nothing in it is touched
            const QString runPath = parent.filePath(run);
            QStringList folders;
            QDirIterator it(runPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                if (info.isSymLink())
                    continue;
                if (info.isDir()) {
                    folders << info.absoluteFilePath();
                    continue;
                }
                if (!info.isFile() || lastTouched(info) >= before)
                    continue;
                if (!openKnown) {
                    open = openFiles();
                    openKnown = true;
                }
                if (open.contains(info.absoluteFilePath()) || open.contains(info.canonicalFilePath()))
                    continue;
                if (QFile::remove(info.absoluteFilePath()))
                    ++removed;
            }
            // Emptied folders go, deepest first; a run's own folder while it runs stays.
            std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
            for (const QString& f : folders)
                QDir().rmdir(f);
            const QString clean = QDir::cleanPath(runPath);
            if (clean != ownPreview && clean != ownTemp && lastTouched(QFileInfo(runPath)) < before)
                QDir().rmdir(runPath);   // only when empty
        }
    }
    return removed;
}

void removeOwnEmptyFolders(const ProgramState& state)
{
    for (const QString& own : {state.tempFolder, state.previewFolder})
        if (!own.isEmpty() && runFolderPattern().match(QFileInfo(QDir::cleanPath(own)).fileName()).hasMatch())
            QDir().rmdir(own);
}

namespace {

void setDictionaryPaths(ProgramState& state)
{
    state.groupFile = join(state.dataFolder, ArchiveLayout::kGroupFile);
    state.binderFile = join(state.dataFolder, ArchiveLayout::kBinderFile);
}

} // namespace

QString installedConfigFolder()
{
    return withSlash(join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                          QStringLiteral("varnhold/skrytnik")));
}

void buildWorkingFolders(ProgramState& state)
{
    setWorkingFolderPaths(state, true);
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
    // Pictures of the documents' pages: a portable edition leaves none on the PC it runs on.
    state.thumbnailFolder =
        state.portable ? withSlash(join(state.configFolder, QStringLiteral("Miniatury")))
                       : withSlash(join(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                        QStringLiteral("varnhold/skrytnik/thumbnails")));
    state.settingsFile = join(state.configFolder, QStringLiteral("sk.ini"));
    state.columnFile = join(state.configFolder, QStringLiteral("column.ini"));
    state.columnFilesFile = join(state.configFolder, QStringLiteral("column_files.ini"));
    state.legacyGroupFile = join(state.configFolder, ArchiveLayout::kGroupFile);
    state.legacyBinderFile = join(state.configFolder, ArchiveLayout::kBinderFile);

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
    state.attachmentFolder = withSlash(join(state.archiveFolder, ArchiveLayout::kFilesFolder));
    // Groups and binders are shared; previews and temporary copies stay on this PC.
    state.groupFile = join(state.archiveFolder, ArchiveLayout::kGroupFile);
    state.binderFile = join(state.archiveFolder, ArchiveLayout::kBinderFile);
    setWorkingFolderPaths(state, false);
}

void adoptServerArchive(ProgramState& state, const QString& address, const QString& sharedFolder)
{
    removeOwnEmptyFolders(state);
    setServerArchivePaths(state, address, sharedFolder);
    QDir().mkpath(state.attachmentFolder);
    buildWorkingFolders(state);
}

void setArchivePaths(ProgramState& state, const QString& archivePath)
{
    const QFileInfo info(archivePath);
    state.archiveFolder = withSlash(info.absolutePath());
    state.archivePath = info.absoluteFilePath();
    state.attachmentFolder = withSlash(join(state.archiveFolder, ArchiveLayout::kFilesFolder));
    state.dataFolder = state.archiveFolder;
    setWorkingFolderPaths(state, false);
    setDictionaryPaths(state);
}

void adoptArchive(ProgramState& state, const QString& archivePath)
{
    removeOwnEmptyFolders(state);
    setArchivePaths(state, archivePath);
    QDir().mkpath(state.attachmentFolder);
    QDir().mkpath(state.dataFolder);
    buildWorkingFolders(state);
    copyLegacyDictionaries(state);
}

QString defaultArchivePath(const ProgramState& state)
{
    return join(state.dataFolder, ArchiveLayout::kArchiveFile);
}

} // namespace Folders
