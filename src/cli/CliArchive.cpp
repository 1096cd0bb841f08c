/*
 * Opens the archive a verb works on and holds its connection, store and write transaction for the
 * run. open comes first, because it creates the store that selectGroup and openDocument use.
 * selectGroup records the current group in the program state, and openDocument checks the loaded
 * document against it. A change runs between beginWrite and commitWrite. A step that fails has
 * already printed its message, so the caller just returns an exit code.
 */
#include "cli/CliArchive.h"
#include "app/ArchiveSession.h"
#include "config/ArchiveAddress.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "cli/CliVerbs.h"

#include <QFileInfo>
#include <QSqlError>

bool CliArchive::open(CliInvocation& inv)
{
    if (inv.archive.isEmpty()) {
        cli::fail(inv, QStringLiteral("this verb needs --archive FILE"));
        return false;
    }
    // Server addresses branch off before the file test below, which they would fail.
    if (ArchiveAddress::isServer(inv.archive))
        return openServer(inv);
    const QFileInfo info(inv.archive);
    // False for a folder as well as for a missing path, so neither gets as far as Connect.
    if (!info.isFile()) {
        cli::fail(inv, QStringLiteral("no such archive: %1").arg(inv.archive));
        return false;
    }
    if (!dm.Connect(info.absoluteFilePath())) {
        cli::fail(inv, dm.lastError());
        return false;
    }
    // Damage found at open is reported; what can still be read stays readable.
    if (!dm.integrityProblem().isEmpty())
        inv.err << "skrytnik-cli: warning: the archive is damaged: " << dm.integrityProblem() << '\n';
    if (!dm.openNote().isEmpty())
        inv.err << "skrytnik-cli: " << dm.openNote() << '\n';
    ProgramState& state = ProgramState::instance();
    // Paths only: a command that fails or only reads creates no folders beside the archive.
    Folders::setArchivePaths(state, info.absoluteFilePath());
    // Created after the paths are set, since the groups are then read from state.groupFile.
    store = std::make_unique<DA_Baza>(dm, state);
    store->groups.read(state.groupFile);
    return true;
}

bool CliArchive::openServer(CliInvocation& inv)
{
    if (!dm.Connect(inv.archive)) {
        cli::fail(inv, dm.lastError() + (dm.needsPassword() ? QStringLiteral(" (set PGPASSWORD or ~/.pgpass, or open the archive "
                                                                               "once in the window to keep its password)")
                                                             : QString()));
        return false;
    }
    ProgramState& state = ProgramState::instance();
    // Needs the open connection, because the folder is looked up through dm.
    const QString folder = ArchiveSession::serverFilesFolder(state, dm);
    if (folder.isEmpty()) {
        cli::fail(inv, QStringLiteral("the server archive has no shared files folder; set it with: "
                                      "skrytnik-cli --archive %1 init --files-folder FOLDER").arg(dm.path()));
        return false;
    }
    Folders::setServerArchivePaths(state, dm.path(), folder);
    store = std::make_unique<DA_Baza>(dm, state);
    store->groups.read(state.groupFile);
    return true;
}

bool CliArchive::selectGroup(CliInvocation& inv, const QString& codeText)
{
    bool ok = false;
    const int code = codeText.toInt(&ok);
    // Tested before ok, so a missing option gets its own message, while text such as "abc" is
    // reported as an unknown group.
    if (codeText.isEmpty()) {
        cli::fail(inv, QStringLiteral("--group N is required"));
        return false;
    }
    if (!ok || !store->groups.byCode(code)) {
        cli::fail(inv, QStringLiteral("no such group: %1").arg(codeText));
        return false;
    }
    // Reached only with a known code; a failed call leaves the current group and groupType as they
    // were.
    store->state().setCurrentGroup(code);
    groupType = store->groups.typeOf(code);
    return true;
}

bool CliArchive::openDocument(CliInvocation& inv, QStringList& args, DA_Item& item, bool write)
{
    // The order matters: selectGroup uses the store that open creates. Taking --group out of args
    // also lets the identifier come first.
    if (!open(inv) || !selectGroup(inv, cli::takeOption(args, QStringLiteral("--group"))))
        return false;
    // Here write is the parameter, which hides the member that beginWrite fills. The transaction
    // starts before the load, so what is read and what is later saved belong together.
    if (write && !beginWrite(inv))
        return false;
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        cli::fail(inv, QStringLiteral("a document identifier is required"));
        return false;
    }
    const QString id = args.takeFirst();
    // A document of another group is reported as missing. The item may already be filled by then,
    // so it must not be used after false.
    if (!store->LoadById(id, item) || item.groupCode != store->currentGroup()) {
        cli::fail(inv, QStringLiteral("no document %1 in group %2").arg(id).arg(store->currentGroup()));
        return false;
    }
    return true;
}

bool CliArchive::beginWrite(CliInvocation& inv)
{
    write = std::make_unique<WriteTransaction>(dm);
    if (write->began())
        return true;
    cli::fail(inv, QStringLiteral("the archive is busy or read-only: %1").arg(dm.database().lastError().text()));
    return false;
}

bool CliArchive::commitWrite(CliInvocation& inv)
{
    // Without an earlier beginWrite the pointer is null, and the call fails with the message
    // instead of crashing.
    if (write && write->commit())
        return true;
    cli::fail(inv, QStringLiteral("the change could not be written: %1").arg(dm.database().lastError().text()));
    return false;
}
