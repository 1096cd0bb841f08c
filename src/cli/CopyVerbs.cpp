// copy-archive: moves an archive between a file and a server, either way.
#include "app/ArchiveCopy.h"
#include "app/ArchiveSession.h"
#include "cli/CliVerbs.h"
#include "config/ArchiveAddress.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> stopRequested{false};
// Runs as a signal handler, so it does nothing but set the atomic flag; the progress callback in
// copyArchive reads it.
void onInterrupt(int) { stopRequested.store(true); }

// Opens one side; a file target is created when missing, a server target takes
// filesFolder as its shared files folder.
bool openSide(CliInvocation& inv, const QString& where, bool target, const QString& filesFolder, TBazaDM& dm,
              ArchiveCopy::Side& side)
{
    // The side borrows the connection, so dm must outlive it.
    side.dm = &dm;
    if (ArchiveAddress::isServer(where)) {
        if (!dm.Connect(where)) {
            cli::fail(inv, dm.lastError());
            return false;
        }
        // The folder is stored in the target archive itself, as an absolute path, so that it does
        // not depend on the working directory of a later run. mkpath also succeeds when the folder
        // already exists.
        if (target && !filesFolder.isEmpty()) {
            if (!QDir().mkpath(filesFolder) ||
                !dm.setArchiveSetting(ArchiveSession::kFilesFolderSetting, QFileInfo(filesFolder).absoluteFilePath())) {
                cli::fail(inv, QStringLiteral("cannot use the files folder %1").arg(filesFolder));
                return false;
            }
        }
        // Asked after the setting is stored, so a folder just given and one set earlier are found
        // the same way.
        side.folder = ArchiveSession::serverFilesFolder(ProgramState::instance(), dm);
        if (side.folder.isEmpty()) {
            cli::fail(inv, QStringLiteral("%1 has no shared files folder; give it with --files-folder FOLDER").arg(dm.path()));
            return false;
        }
        return true;
    }
    const QFileInfo info(where);
    // Only a source has to exist already; a missing target is created further down.
    if (!target && !info.isFile()) {
        cli::fail(inv, QStringLiteral("no such archive: %1").arg(where));
        return false;
    }
    // Refused rather than ignored, so nobody believes the files went to the folder they named.
    if (target && !filesFolder.isEmpty()) {
        cli::fail(inv, QStringLiteral("--files-folder is for a server target; a file archive keeps its files beside it"));
        return false;
    }
    // Creation runs only for a target whose path does not exist; an existing target goes straight
    // to Connect.
    if (target && !info.exists() && !ArchiveSession::prepareNewArchive(info.absoluteFilePath(), QString())) {
        cli::fail(inv, QStringLiteral("cannot create %1").arg(where));
        return false;
    }
    if (!dm.Connect(info.absoluteFilePath())) {
        cli::fail(inv, dm.lastError());
        return false;
    }
    // The folder is the one that holds the archive: for /srv/docs/a it is /srv/docs.
    side.folder = info.absolutePath();
    return true;
}

int copyArchive(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString from = cli::takeOption(args, QStringLiteral("--from"));
    const QString to = cli::takeOption(args, QStringLiteral("--to"));
    const QString filesFolder = cli::takeOption(args, QStringLiteral("--files-folder"));
    // Whatever the three options did not take is an error, including an option name left without
    // its value.
    if (from.isEmpty() || to.isEmpty() || !args.isEmpty())
        return cli::fail(inv, QStringLiteral("copy-archive needs --from SOURCE --to TARGET (a file or postgresql://...)"));
    TBazaDM source, target;
    ArchiveCopy::Side a, b;
    // The source is opened first, so a wrong --from ends the run before a target is created or its
    // files folder changed.
    if (!openSide(inv, from, false, {}, source, a) || !openSide(inv, to, true, filesFolder, target, b))
        return 1;
    // The handler is in place just for the copy; before and after it, an interrupt has its
    // previous effect.
    auto previous = std::signal(SIGINT, onInterrupt);
    // The callback ignores both progress numbers and returns false once an interrupt has arrived.
    const ArchiveCopy::Result r = ArchiveCopy::copy(a, b, [](qint64, qint64) { return !stopRequested.load(); });
    std::signal(SIGINT, previous);
    // Printed before the result is checked, so the notes of a failed copy are shown too.
    for (const QString& note : r.notes)
        inv.err << "skrytnik-cli: " << note << '\n';
    if (!r.ok)
        return cli::fail(inv, r.error);
    inv.out << target.path() << '\n'
            << "customs documents: " << r.customs << '\n'
            << "general documents: " << r.general << '\n'
            << "trash items: " << r.trash << '\n'
            << "files: " << r.files << '\n';
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("copy-archive"),
         QStringLiteral("copy-archive --from SOURCE --to TARGET [--files-folder FOLDER]\n"
                        "       copies every document and stored file into an empty archive; SOURCE and TARGET are\n"
                        "       archive files or postgresql://user@host:port/database (FOLDER: a server target's shared folder)"),
         copyArchive);
