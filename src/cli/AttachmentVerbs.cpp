// Verbs on one attachment's files: add-files, remove-file, merge-files, export-file.
// They run the window's attachment commands; an error changes nothing.
#include "app/AttachmentCommands.h"
#include "app/ArchiveTrash.h"
#include "base/PathInside.h"
#include "attachments/AttachmentMerge.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "cli/SaveRetry.h"
#include "config/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

// The archive, the document (first argument) and its attachment from --attachment.
struct Target
{
    // The archive lives in the same object as the document loaded from it, so both stay available
    // until the verb returns, through all tries and the commit.
    CliArchive archive;
    QString id;
    DA_Item item;
    // Counted from 0, while the command line counts from 1: --attachment 2 is stored as 1, and
    // messages add the 1 back. It stays -1 until openTarget() has checked the number.
    int attachment = -1;
    // What the first load found, for the loads after a conflicting save.
    qsizetype attachments = 0;
    QString code;
};

// Loads the document. A load after a conflicting save (again: in a new write
// transaction) must find the attachment it changes where the first one did (the same
// number of attachments, the same code): a change by index never lands on another
// attachment.
bool loadTarget(CliInvocation& inv, Target& t, bool again)
{
    if (again) {
        if (!cli::reloadForRetry(inv, t.archive, t.id, t.item))
            return false;
        // The sizes are compared first, which also keeps at() within range. If the first load
        // found 3 attachments and one has been deleted since, 2 differs from 3 and the change is
        // refused before the index is used.
        if (t.item.attachments().size() != t.attachments || t.item.attachments().at(t.attachment).Code != t.code) {
            cli::fail(inv, QStringLiteral("the document was changed by another user meanwhile and attachment %1 is no "
                                          "longer the one it was; nothing was changed")
                               .arg(t.attachment + 1));
            return false;
        }
        return true;
    }
    // A document that exists but belongs to another group is reported as not found, so --group
    // must name the group the document is really in.
    if (!t.archive.store->LoadById(t.id, t.item) || t.item.groupCode != t.archive.store->currentGroup()) {
        cli::fail(inv, QStringLiteral("no document %1 in group %2").arg(t.id).arg(t.archive.store->currentGroup()));
        return false;
    }
    return true;
}

bool openTarget(CliInvocation& inv, QStringList& args, Target& t, bool write)
{
    // Named options are taken out before the identifier is read, so they may stand before or after
    // it on the command line.
    const QString attachment = cli::takeOption(args, QStringLiteral("--attachment"));
    if (!t.archive.open(inv) || !t.archive.selectGroup(inv, cli::takeOption(args, QStringLiteral("--group"))))
        return false;
    // The write transaction starts before the document is loaded, so the load, the change and the
    // save belong to one transaction.
    if (write && !t.archive.beginWrite(inv))
        return false;
    // Known options are gone by now, so a first argument with "--" is an unknown option and must
    // not be looked up as an identifier.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        cli::fail(inv, QStringLiteral("a document identifier is required"));
        return false;
    }
    t.id = args.takeFirst();
    if (!loadTarget(inv, t, false))
        return false;
    if (attachment.isEmpty()) {
        cli::fail(inv, QStringLiteral("--attachment I is required"));
        return false;
    }
    t.attachment = cli::indexFrom(inv, attachment, t.item.attachments().size(), "attachment");
    if (t.attachment < 0)
        return false;
    // Recorded only now that the index is known to be valid. loadTarget() compares later loads
    // with these two values.
    t.attachments = t.item.attachments().size();
    t.code = t.item.attachments().at(t.attachment).Code;
    return true;
}

bool noOptionsLeft(CliInvocation& inv, const QStringList& args)
{
    // Run before the remaining arguments are used as file names. A file whose name really begins
    // with "--" can be given as "./--name".
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--"))) {
            cli::fail(inv, QStringLiteral("unknown option %1").arg(a));
            return false;
        }
    return true;
}

int saveFailure(CliInvocation& inv, const cli::CapturedMessages& messages)
{
    // The message captured during the try usually says more than the fixed text, which is used
    // only when nothing was captured.
    return cli::fail(inv, messages.last.isEmpty() ? QStringLiteral("the document could not be saved") : messages.last);
}

// What one try of a change gives: saved (not yet committed), another program saved
// the document first, or a failure already told (its exit code).
constexpr int kSaved = 0;
// Must differ from every exit code a change can return, because changeWithRetries() hands any
// value other than these two straight back as the command's result.
constexpr int kConflict = -1;

// The change again on the document as it now is while another program saved it first
// (cli/SaveRetry.h). Each try gets the document freshly loaded in its own write
// transaction; commit() runs after the saved try.

int changeWithRetries(CliInvocation& inv, Target& t, const std::function<int(cli::CapturedMessages&)>& change,
                      const std::function<int()>& commit)
{
    for (int attempt = 1;; ++attempt) {
        // The first try uses the document openTarget() loaded; later ones load it again, since the
        // copy in memory is the one whose save was refused.
        if (attempt > 1 && !loadTarget(inv, t, true))
            return 1;
        // A new object for each try, so a message from an earlier conflict is not reported as the
        // reason for a later failure.
        cli::CapturedMessages messages;
        const int rc = change(messages);
        // commit() decides the exit code. If it fails, the change is not tried again.
        if (rc == kSaved)
            return commit();
        if (rc != kConflict)
            return rc;
        if (attempt == cli::kSaveTries)
            return saveFailure(inv, messages);
        cli::pauseAfterConflict(attempt);
    }
}

// The outcome of AttachmentCommands::Save as a try's result.
int savedOrConflict(Target& t, bool saved, const cli::CapturedMessages& messages, CliInvocation& inv)
{
    if (saved)
        return kSaved;
    // The store is asked directly after the refused save, before another call on it could alter
    // the answer. Only a conflict is worth a retry; other failures are told here and end the
    // command.
    if (t.archive.store->lastSaveConflict())
        return kConflict;
    return saveFailure(inv, messages);
}

// Commits the saved change; when that fails the files this command copied in go again.
int commitOrUndo(CliInvocation& inv, Target& t, const P_DocFiles& before)
{
    if (t.archive.commitWrite(inv))
        return 0;
    // The new files are those whose stored names are in the document now but not in before, so
    // before has to be the list taken ahead of the change in the same try. Files that were already
    // attached are not touched.
    for (const QString& name : AttachmentCommands::NewStoredNames(before, t.item.attachments()))
        QFile::remove(pathInside(ProgramState::instance().attachmentFolder, name));
    return 1;
}

// Where the file with this stored name lies in the attachment now; -1 when it is gone.
int fileIndex(const P_DocFile& attachment, const QString& storedName)
{
    for (int k = 0; k < attachment.Files.size(); ++k)
        if (attachment.Files.at(k).StoredName == storedName)
            return k;
    return -1;
}

int fileGone(CliInvocation& inv, const Target& t)
{
    return cli::fail(inv, QStringLiteral("the document was changed by another user meanwhile and a file of attachment "
                                         "%1 is no longer there; nothing was changed")
                              .arg(t.attachment + 1));
}

int addFiles(CliInvocation& inv)
{
    QStringList args = inv.args;
    Target t;
    if (!openTarget(inv, args, t, true) || !noOptionsLeft(inv, args))
        return 1;
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("add-files needs at least one file"));
    // Every path is checked before the first copy, so a wrong name is reported while nothing has
    // been written.
    for (const QString& file : std::as_const(args))
        if (!QFileInfo(file).isFile())
            return cli::fail(inv, QStringLiteral("no such file: %1").arg(file));
    // Declared outside the lambda because the commit step compares against it too. Each try
    // assigns it again, as a reload may bring other attachments.
    P_DocFiles before;
    const auto change = [&](cli::CapturedMessages& messages) {
        before = t.item.attachments();
        QStringList failed;
        AttachmentCommands::AddFiles(t.item.attachments()[t.attachment], args,
                                     t.archive.store->state().attachmentFolder, &failed);
        // One failed copy cancels them all: the copies this try did make are deleted, the first
        // failed file is named and nothing is saved.
        if (!failed.isEmpty()) {
            for (const QString& name : AttachmentCommands::NewStoredNames(before, t.item.attachments()))
                QFile::remove(pathInside(ProgramState::instance().attachmentFolder, name));
            return cli::fail(inv, QStringLiteral("cannot copy %1 into the files folder").arg(failed.first()));
        }
        AttachmentCommands commands(*t.archive.store);
        return savedOrConflict(t, commands.Save(t.item, before), messages, inv);
    };
    return changeWithRetries(inv, t, change, [&] { return commitOrUndo(inv, t, before); });
}

int removeFile(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString file = cli::takeOption(args, QStringLiteral("--file"));
    Target t;
    if (!openTarget(inv, args, t, true) || !noOptionsLeft(inv, args))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    const int first = cli::indexFrom(inv, file, t.item.attachments().at(t.attachment).Files.size(), "file");
    if (first < 0)
        return 1;
    // Later tries find the file by its stored name: another program may have moved it.
    const QString storedName = t.item.attachments().at(t.attachment).Files.at(first).StoredName;
    const auto change = [&](cli::CapturedMessages& messages) {
        const int k = fileIndex(t.item.attachments().at(t.attachment), storedName);
        if (k < 0)
            return fileGone(inv, t);
        const P_DocFiles before = t.item.attachments();
        // The file goes into the trash in the same transaction as the save that drops it.
        ArchiveTrash trash(*t.archive.store);
        // The trash entry is built from before while k still points at the file; after
        // RemoveFile(k) the same index would mean the next file, or none.
        TrashTable::Entry kept = trash.fileItem(t.item, t.attachment, before.at(t.attachment), before.at(t.attachment).Files.at(k), k);
        t.item.attachments()[t.attachment].RemoveFile(k);
        AttachmentCommands commands(*t.archive.store);
        const int rc = savedOrConflict(t, commands.Save(t.item, before), messages, inv);
        // The entry is stored only after a successful save. If storing fails, the result is no
        // longer kSaved, so the commit is not reached and the save does not take effect without
        // its trash entry.
        if (rc == kSaved && !trash.put(kept, ArchiveTrash::newOperation()))
            return cli::fail(inv, QStringLiteral("the file could not be moved to the trash: %1").arg(t.archive.dm.lastError()));
        return rc;
    };
    return changeWithRetries(inv, t, change, [&] { return t.archive.commitWrite(inv) ? 0 : 1; });
}

int mergeFiles(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString list = cli::takeOption(args, QStringLiteral("--files"));
    Target t;
    if (!openTarget(inv, args, t, true) || !noOptionsLeft(inv, args))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    if (list.isEmpty())
        return cli::fail(inv, QStringLiteral("--files K,K,... is required"));
    QStringList storedNames;
    {
        const P_DocFile& attachment = t.item.attachments().at(t.attachment);
        QList<int> files;
        for (const QString& part : list.split(QChar(','))) {
            const int k = cli::indexFrom(inv, part.trimmed(), attachment.Files.size(), "file");
            if (k < 0)
                return 1;
            if (!AttachmentMerge::CanMerge(attachment.Files.at(k).StoredName))
                return cli::fail(inv, QStringLiteral("file %1 is neither a picture nor a PDF file").arg(k + 1));
            // Repeated numbers count once. "3,1,3" becomes 2 and 0 and is then sorted to 0, 2: the
            // files are merged in the attachment's order and not in the order typed.
            if (!files.contains(k))
                files << k;
        }
        std::sort(files.begin(), files.end());
        for (int k : std::as_const(files))
            storedNames << attachment.Files.at(k).StoredName;
    }
    // The merge works in the temporary folder; the command line may have none set.
    ProgramState& state = ProgramState::instance();
    QTemporaryDir scratch;
    const QString savedTemp = state.tempFolder;
    // Changes the shared program state, so it must be put back below. scratch deletes its folder
    // when this function ends and therefore has to live until all tries are over. A new return in
    // between would have to restore tempFolder as well.
    if (state.tempFolder.isEmpty())
        state.tempFolder = scratch.path();
    P_DocFiles before;
    const auto change = [&](cli::CapturedMessages& messages) {
        // Positions are looked up again by stored name in every try, and sorted again, because
        // another program may have reordered the files. If one is gone the merge stops, as a PDF
        // without it would not be what was asked for.
        QList<int> files;
        for (const QString& name : std::as_const(storedNames)) {
            const int k = fileIndex(t.item.attachments().at(t.attachment), name);
            if (k < 0)
                return fileGone(inv, t);
            files << k;
        }
        std::sort(files.begin(), files.end());
        before = t.item.attachments();
        AttachmentCommands commands(*t.archive.store);
        return savedOrConflict(t, commands.MergeFiles(t.item, t.attachment, files), messages, inv);
    };
    const int rc = changeWithRetries(inv, t, change, [&] {
        if (const int failed = commitOrUndo(inv, t, before))
            return failed;
        // The merged file is the last one, so the number of files is also its number: with four
        // files afterwards this prints 4, which export-file accepts as --file 4.
        inv.out << t.item.attachments().at(t.attachment).Files.size() << '\n';
        return 0;
    });
    // Reached after success and failure alike, since the result is kept in rc instead of being
    // returned directly.
    state.tempFolder = savedTemp;
    return rc;
}

int exportFile(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString file = cli::takeOption(args, QStringLiteral("--file"));
    const QString out = cli::takeOption(args, QStringLiteral("--out"));
    Target t;
    // Exporting only reads, so no write transaction is begun and other programs' saves are not
    // held up by it.
    if (!openTarget(inv, args, t, false) || !noOptionsLeft(inv, args))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    if (out.isEmpty())
        return cli::fail(inv, QStringLiteral("--out PATH is required"));
    const P_DocFile& attachment = t.item.attachments().at(t.attachment);
    const int k = cli::indexFrom(inv, file, attachment.Files.size(), "file");
    if (k < 0)
        return 1;
    const QString stored = attachment.FilePath(k, ProgramState::instance().attachmentFolder);
    // The document may list a file that is no longer on disk. Checking here gives a message about
    // the stored file and not one about the target path.
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        return cli::fail(inv, QStringLiteral("the stored file of file %1 is missing").arg(k + 1));
    // QFile::copy() does not overwrite either, but would only return false; the check names the
    // reason. An existing folder given as --out is refused here too.
    if (QFileInfo::exists(out))
        return cli::fail(inv, QStringLiteral("%1 exists already").arg(out));
    if (!QFile::copy(stored, out))
        return cli::fail(inv, QStringLiteral("%1: cannot be written").arg(out));
    inv.out << QFileInfo(out).absoluteFilePath() << '\n';
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("add-files"),
         QStringLiteral("add-files ID --group N --attachment I FILE...   copy files into attachment I (from 1)"), addFiles);
CLI_VERB(QStringLiteral("remove-file"),
         QStringLiteral("remove-file ID --group N --attachment I --file K  remove file K into the trash"),
         removeFile);
CLI_VERB(QStringLiteral("merge-files"),
         QStringLiteral("merge-files ID --group N --attachment I --files K,K,...\n"
                        "                                        pictures and PDF files into one new PDF file at\n"
                        "                                        the attachment's end; prints its number"),
         mergeFiles);
CLI_VERB(QStringLiteral("export-file"),
         QStringLiteral("export-file ID --group N --attachment I --file K --out PATH   copy a stored file out"),
         exportFile);
