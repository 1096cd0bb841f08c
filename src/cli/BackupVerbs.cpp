// Backup verbs: a ZIP copy of an archive, and unpacking one.
#include "app/ArchiveSession.h"
#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "backup/CopyName.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "config/ProgramState.h"

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace {

// Atomic because a signal handler sets it while the job may be reading it. Nothing sets it back to
// false, so one signal counts for the rest of the process.
std::atomic<bool> interrupted{false};

// Ctrl-C stops the work cleanly, so that no half-written copy or folder stays behind.
void onInterrupt(int)
{
    // The handler only sets the flag, as very little else is allowed inside a signal handler. The
    // running job sees it through JobControl::stop.
    interrupted.store(true);
}

// Keeps the handlers in place for one scope and puts the previous ones back on every way out,
// early returns included. It must be created before the work starts; until then a signal has its
// usual effect.
struct InterruptStops
{
    InterruptStops()
    {
        previousInt = std::signal(SIGINT, onInterrupt);
        previousTerm = std::signal(SIGTERM, onInterrupt);
    }
    ~InterruptStops()
    {
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    }
    void (*previousInt)(int) = nullptr;
    void (*previousTerm)(int) = nullptr;
};

QString oneLine(QString text)
{
    text.replace(QChar('\n'), QChar(' '));
    // Trims the ends and reduces each run of white space to one space, so a message of several
    // lines fits on one line of the error stream.
    return text.simplified();
}

QString unexpected(const QStringList& args)
{
    // Called once the known options are taken out. It finds only leftovers with "--"; other
    // arguments are for the caller to count.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return a;
    return {};
}

int backup(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString folder = cli::takeOption(args, QStringLiteral("--to"));
    if (const QString bad = unexpected(args); !bad.isEmpty())
        return cli::fail(inv, QStringLiteral("backup: unknown option %1").arg(bad));
    if (folder.isEmpty() || !args.isEmpty())
        return cli::fail(inv, QStringLiteral("backup needs --to FOLDER and nothing else"));
    if (!QFileInfo(folder).isDir())
        return cli::fail(inv, QStringLiteral("no such folder: %1").arg(folder));
    CliArchive archive;
    if (!archive.open(inv))
        return 1;
    // A server archive is refused with an explanation, since this verb copies only file archives.
    if (archive.dm.isServer())
        return cli::fail(inv, oneLine(ArchiveSession::serverBackupExplanation(archive.dm.path(),
                                                                              ProgramState::instance().archiveFolder)));
    const QString archivePath = archive.dm.path();
    // The path is copied out before closing. The backup then works from that path alone, without
    // this command's own connection still open on the archive.
    archive.dm.Close();

    InterruptStops interrupts;
    JobControl control;
    // The job holds just a pointer to the flag, which is static and so outlives it.
    control.stop = &interrupted;
    const QString copyPath =
        CopyName::forMoment(QFileInfo(folder).absoluteFilePath(), QDateTime::currentDateTime(), CopyName::prefix());
    const ArchiveBackup::Outcome outcome = ArchiveBackup::make(archivePath, copyPath, control);
    if (outcome.status != ArchiveBackup::Outcome::Done)
        return cli::fail(inv, oneLine(outcome.message));
    // The copy is whole; files the archive lists but had lost before are named.
    if (!outcome.missing.isEmpty())
        inv.err << oneLine(QStringLiteral("backup: %1 file(s) listed by the archive were not in ZV_Files and are not in the "
                                          "copy: %2")
                               .arg(outcome.missing.size())
                               .arg(outcome.missing.join(QStringLiteral(", "))))
                << '\n';
    // The path comes from the outcome and not from copyPath, because a name already taken gets a
    // suffix.
    inv.out << outcome.copyPath << '\n';
    return 0;
}

int restore(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString folder = cli::takeOption(args, QStringLiteral("--to"));
    if (const QString bad = unexpected(args); !bad.isEmpty())
        return cli::fail(inv, QStringLiteral("restore: unknown option %1").arg(bad));
    // Exactly one argument may remain, the copy to unpack. No archive is opened here, so the
    // command works without one.
    if (folder.isEmpty() || args.size() != 1)
        return cli::fail(inv, QStringLiteral("restore needs one COPY.zip and --to FOLDER"));

    InterruptStops interrupts;
    JobControl control;
    control.stop = &interrupted;
    const ArchiveRestore::Outcome outcome = ArchiveRestore::restore(args.first(), folder, control);
    if (outcome.status != ArchiveRestore::Outcome::Done)
        return cli::fail(inv, oneLine(outcome.message));
    inv.out << outcome.target << '\n';
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("backup"),
         QStringLiteral("backup --to FOLDER                  ZIP copy of the archive (database, ZV_Files, groups, "
                        "binders) into FOLDER, as it is when the copy starts; never replaces a file (a taken name "
                        "gets \" (2)\", ...); prints the copy's path"),
         backup);
CLI_VERB(QStringLiteral("restore"),
         QStringLiteral("restore COPY.zip --to FOLDER        unpacks a copy into FOLDER/Skrytnik; prints that folder"),
         restore);
