#include "app/ArchiveSession.h"

#include "base/UserDialogs.h"
#include "config/Folders.h"
#include "config/Groups.h"
#include "config/Portable.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ArchiveSession {

namespace {

void reportListFailure(DA_Baza& baza)
{
    UserDialogs::current().showMessage(
        GetText(QStringLiteral("KOM"), QStringLiteral("Nie udało się odczytać dokumentów z bazy danych; lista może być niepełna.")) +
        QStringLiteral("\n\n") + baza.lastError());
}

} // namespace

bool connect(TBazaDM& dm, const QString& path, QString* error)
{
    if (dm.Connect(path)) {
        // Opened, but the user must know before trusting what is listed.
        if (!dm.integrityProblem().isEmpty())
            UserDialogs::current().showMessage(
                GetText(QStringLiteral("KOM"), QStringLiteral("Plik bazy danych jest uszkodzony:")) +
                QStringLiteral("\n\n") + path + QStringLiteral("\n\n") + dm.integrityProblem().left(2000));
        else if (!dm.openNote().isEmpty())
            UserDialogs::current().showMessage(dm.openNote());
        return true;
    }
    if (error) {
        *error = GetText(QStringLiteral("KOM"), QStringLiteral("Nie można połączyć się z bazą")) +
                 QStringLiteral(":\n\n") + path;
        if (!dm.lastError().isEmpty())
            *error += QStringLiteral("\n\n") + dm.lastError();
    }
    return false;
}

int sensibleGroup(const GroupList& groups, int saved)
{
    const DA_Grupa* group = groups.byCode(saved);
    if (group && group->visible)
        return saved;
    const QList<DA_Grupa> shown = groups.visibleGroups();
    if (!shown.isEmpty())
        return shown.first().code;
    if (!groups.items().isEmpty())
        return groups.items().first().code;
    return saved;
}

void loadGroupsAndBinders(ProgramState& state, DA_Baza& baza)
{
    baza.groups.read(state.groupFile);
    state.setCurrentGroup(sensibleGroup(baza.groups, state.currentGroup()));
    const DA_Grupa* group = baza.groups.byCode(state.currentGroup());
    const QString name = group ? GroupList::displayName(*group) : QString();
    state.binders.read(state.binderFile, state.currentGroup(), name);
}

void adopt(ProgramState& state, DA_Baza& baza, const QString& path)
{
    Folders::adoptArchive(state, path);
    loadGroupsAndBinders(state, baza);
    if (baza.RunListQuery(true) == 0)
        reportListFailure(baza);
    state.settings.databaseFile = state.archivePath;
}

bool open(ProgramState& state, TBazaDM& dm, DA_Baza& baza, const QString& path, QString* error)
{
    if (!connect(dm, path, error))
        return false;
    adopt(state, baza, path);
    return true;
}

QString caption(const ProgramState& state)
{
    return GetText(QStringLiteral("MF"), QStringLiteral("Skrytnik")) + PortableAdmin::instance().portableMark() +
           QStringLiteral(" v.") + state.version + QStringLiteral(" [") + QDir::toNativeSeparators(state.archivePath) +
           QStringLiteral("]");
}

namespace {

// An empty file beside the archive; an existing one is never touched.
void writeEmptyIfMissing(const QString& path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

} // namespace

bool ensureArchiveFile(const QString& path, const QString& templatePath)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    if (!info.exists()) {
        // Only a template this program can open is worth copying; an empty file is a
        // valid new archive as well.
        const auto kind = TBazaDM::probeFile(templatePath);
        const bool usable = kind == TBazaDM::FileKind::Sqlite || kind == TBazaDM::FileKind::Empty;
        if (usable && QFile::copy(templatePath, path)) {
            // A template installed read-only must not make a read-only archive.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
    }
    return QFileInfo(path).isFile();
}

bool prepareNewArchive(const QString& path, const QString& templatePath)
{
    if (!ensureArchiveFile(path, templatePath))
        return false;
    const QDir folder = QFileInfo(path).absoluteDir();
    writeEmptyIfMissing(folder.filePath(QStringLiteral("grupy.ini")));
    writeEmptyIfMissing(folder.filePath(QStringLiteral("segregatory.ini")));
    return true;
}

int repeatOpen(const std::function<int(const QString&)>& attempt, const QString& path)
{
    int failures = 0;
    for (;;) {
        const int result = attempt(failures >= 2 ? QString() : path);
        if (result == 1 || result == 2)
            return result;
        ++failures;
    }
}

} // namespace ArchiveSession
