/*
 * Takes an archive from a path to a loaded document list, and creates the files of a new one.
 * Opening has two halves: connect deals with the database, password and shared files folder, then
 * adopt moves the program's folders, groups, binders and list over to it. The halves must run in
 * that order, because adopt reads the connected database. ProgramState carries the result, above
 * all the current group and the file paths that later steps read. Messages go through UserDialogs,
 * so the code is not tied to one kind of user interface.
 */
#include "app/ArchiveSession.h"

#include "base/IniFile.h"
#include "base/ProgramLog.h"
#include "base/UserDialogs.h"
#include "config/ArchiveAddress.h"
#include "config/ArchiveLayout.h"
#include "config/ServerPasswords.h"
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

// The general sentence is translated; the database's own reason follows as it stands.
void reportListFailure(DA_Baza& baza)
{
    UserDialogs::current().showMessage(
        GetText(QStringLiteral("KOM"), QStringLiteral("Nie udało się odczytać dokumentów z bazy danych; lista może być niepełna.")) +
        QStringLiteral("\n\n") + baza.lastError());
}

} // namespace

// The settings file is loaded on each call, so a changed entry takes effect at the next lookup. An
// empty result means that neither this PC nor the archive names a folder.
QString serverFilesFolder(const ProgramState& state, TBazaDM& dm)
{
    IniFile ini(state.settingsFile);
    ini.load();
    const QString own = ini.readString(QStringLiteral("FolderySerwerow"), dm.path());
    return own.isEmpty() ? dm.archiveSetting(kFilesFolderSetting) : own;
}

QString serverBackupExplanation(const QString& address, const QString& filesFolder)
{
    return GetText(QStringLiteral("KOM"),
                   QStringLiteral("Archiwum na serwerze PostgreSQL nie jest plikiem, więc program nie tworzy jego kopii ZIP. "
                                  "Kopię bazy wykonuje serwer programem pg_dump (np. pg_dump -Fc -f archiwum.dump NAZWA_BAZY), "
                                  "a wspólny folder plików kopiuje się osobno.")) +
           QStringLiteral("\n\n") + address + QStringLiteral("\n") + filesFolder;
}

namespace {

// A server archive needs its shared files folder; the first user to open it chooses one.
bool ensureServerFolder(TBazaDM& dm, const ProgramState& state, QString* error)
{
    // A folder from either source is enough, so the question comes up only when both are empty.
    if (!serverFilesFolder(state, dm).isEmpty())
        return true;
    const QString chosen = UserDialogs::current().chooseFolder(
        GetText(QStringLiteral("KOM"), QStringLiteral("Wybierz wspólny folder plików archiwum (widoczny z każdego komputera)")));
    // The choice is stored in the archive itself, so others who open it are not asked again. A
    // cancelled dialog and a failed write both end in the error below.
    if (!chosen.isEmpty() && dm.setArchiveSetting(kFilesFolderSetting, QDir(chosen).absolutePath()))
        return true;
    if (error)
        *error = GetText(QStringLiteral("KOM"), QStringLiteral("Archiwum na serwerze nie ma wspólnego folderu plików")) +
                 QStringLiteral(":\n\n") + dm.path();
    // Closes the connection that had succeeded, so a false result does not leave the archive open.
    // The message above takes dm.path() before this.
    dm.Close();
    return false;
}

} // namespace

// Tries once, and a second time only if the server wants a password and the user enters one. A
// false result can also come after a successful connection, when a server archive is left without
// a files folder.
bool connect(TBazaDM& dm, const ProgramState& state, const QString& path, QString* error)
{
    bool connected = dm.Connect(path);
    // A server that wants a password: asked once, kept protected when it worked.
    if (!connected && dm.needsPassword()) {
        const QString password = UserDialogs::current().askSecret(
            GetText(QStringLiteral("KOM"), QStringLiteral("Hasło do bazy na serwerze")) + QStringLiteral(":\n") + path);
        if (!password.isEmpty()) {
            // The password must be set before the second Connect, which is the attempt meant to
            // use it.
            dm.setServerPassword(password);
            connected = dm.Connect(path);
            // Kept only after it has worked, so a mistyped password is not stored.
            if (connected)
                ServerPasswords::remember(dm.path(), password);
        }
    }
    if (connected) {
        // Server archives return here; the damage report and the opening note below concern
        // archive files.
        if (dm.isServer())
            return ensureServerFolder(dm, state, error);
        // Opened, but the user must know before trusting what is listed.
        if (!dm.integrityProblem().isEmpty())
            UserDialogs::current().showMessage(
                GetText(QStringLiteral("KOM"), QStringLiteral("Plik bazy danych jest uszkodzony:")) +
                QStringLiteral("\n\n") + path + QStringLiteral("\n\n") + dm.integrityProblem().left(2000));
        else if (!dm.openNote().isEmpty())
            UserDialogs::current().showMessage(dm.openNote());
        // A damaged file still counts as connected: the user is warned, and the documents that can
        // be read remain reachable.
        return true;
    }
    // The log gets the redacted address, while the text for the user shows the path as given.
    qCWarning(lcArchive).noquote() << "cannot open" << ProgramLog::redacted(path) << "-" << dm.lastError();
    if (error) {
        *error = GetText(QStringLiteral("KOM"), QStringLiteral("Nie można połączyć się z bazą")) +
                 QStringLiteral(":\n\n") + path;
        if (!dm.lastError().isEmpty())
            *error += QStringLiteral("\n\n") + dm.lastError();
    }
    return false;
}

// With group 1 hidden and 2 shown, a saved 1 or an unknown 9 gives 2. If all are hidden, the first
// group is taken, and an empty list returns the saved code.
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

// The order matters: the saved group is checked against the list just read, and the binders are
// read for the corrected group. A binder failure is shown to the user but does not stop the
// opening.
void loadGroupsAndBinders(ProgramState& state, DA_Baza& baza)
{
    baza.groups.read(state.groupFile);
    state.setCurrentGroup(sensibleGroup(baza.groups, state.currentGroup()));
    readBinders(state, baza.groups);
}

namespace {

// Gives an empty name when the current code matches no group, so the messages still work.
QString currentGroupName(const ProgramState& state, const GroupList& groups)
{
    const DA_Grupa* group = groups.byCode(state.currentGroup());
    return group ? GroupList::displayName(*group) : QString();
}

} // namespace

// The binder file's read returns 1 for success; any other value counts as a failure. The caller
// need not show a message of its own.
bool readBinders(ProgramState& state, const GroupList& groups)
{
    if (state.binders.read(state.binderFile, state.currentGroup()) == 1)
        return true;
    UserDialogs::current().showMessage(
        GetText(QStringLiteral("KOM"), QStringLiteral("Wystąpił błąd podczas wczytania segregatorów z pliku dla grupy: ")) +
        currentGroupName(state, groups));
    return false;
}

bool writeBinders(const ProgramState& state, const GroupList& groups)
{
    if (state.binders.write(state.binderFile, state.currentGroup()) == 1)
        return true;
    tellBindersNotWritten(state, groups);
    return false;
}

void tellBindersNotWritten(const ProgramState& state, const GroupList& groups)
{
    // The stored text, misspelt as users and their notes know it.
    UserDialogs::current().showMessage(
        GetText(QStringLiteral("KOM"), QStringLiteral("Wysąpił błąd podczas zapisu segregatorów do pliku dla grupy: ")) +
        currentGroupName(state, groups));
}

// Folders come first, since loading the groups and binders uses the paths held in state. A list
// query that returns 0 is reported, yet the archive stays adopted.
void adopt(ProgramState& state, DA_Baza& baza, const QString& path)
{
    if (baza.dm().isServer())
        Folders::adoptServerArchive(state, baza.dm().path(), serverFilesFolder(state, baza.dm()));
    else
        Folders::adoptArchive(state, path);
    loadGroupsAndBinders(state, baza);
    if (baza.RunListQuery(true) == 0)
        reportListFailure(baza);
    // Takes the path as the folder step left it in state, not the argument. Only the settings in
    // memory change here.
    state.settings.databaseFile = state.archivePath;
}

// When connect fails, state is still as it was, because connect takes it as const and adopt has
// not run.
bool open(ProgramState& state, TBazaDM& dm, DA_Baza& baza, const QString& path, QString* error)
{
    if (!connect(dm, state, path, error))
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
    // NewOnly below makes the opening fail if the file appears after this test, so its contents
    // cannot be cut to nothing.
    if (QFile::exists(path))
        return;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

} // namespace

// Makes the parent folders and the file when they are missing; an existing file is left as it is.
// A blank path is refused before anything is created.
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
        // QFile::copy carries the template's permissions over. If the template is unusable or the
        // copy fails, an empty file is created instead.
        if (usable && QFile::copy(templatePath, path)) {
            // A template installed read-only must not make a read-only archive.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
    }
    // Asks the disk rather than trusting the steps above. A failed creation gives false, and so
    // does a folder that already has this name.
    return QFileInfo(path).isFile();
}

// The dictionaries are written only once the archive file exists, so a failure there leaves none
// behind.
bool prepareNewArchive(const QString& path, const QString& templatePath)
{
    if (!ensureArchiveFile(path, templatePath))
        return false;
    prepareDictionaries(QFileInfo(path).absolutePath());
    return true;
}

void prepareDictionaries(const QString& folderPath)
{
    for (const QString& name : ArchiveLayout::dictionaries())
        writeEmptyIfMissing(QDir(folderPath).filePath(name));
}

// Failed is the only outcome that leads to another attempt; Opened and a user who gives up both
// end the loop at once.
OpenOutcome repeatOpen(const std::function<OpenOutcome(const QString&)>& attempt, const QString& path)
{
    for (int failures = 0; failures < kOpenAttempts; ++failures) {
        // Attempts 1 and 2 (failures 0 and 1) get the path, attempts 3 to 5 get an empty string.
        const OpenOutcome result = attempt(failures >= 2 ? QString() : path);
        if (result != OpenOutcome::Failed)
            return result;
    }
    qCCritical(lcArchive).noquote() << "no archive could be opened after" << kOpenAttempts << "attempts; first asked for"
                                    << ProgramLog::redacted(path);
    QString text = GetText(QStringLiteral("KOM"), QStringLiteral("Nie udało się otworzyć bazy danych."));
    // The path is added only when one was asked for, so the message does not end in blank lines.
    if (!path.isEmpty())
        text += QStringLiteral("\n\n") + path;
    UserDialogs::current().showMessage(text);
    return OpenOutcome::Failed;
}

} // namespace ArchiveSession
