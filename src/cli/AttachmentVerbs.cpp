// Verbs on one attachment's files: add-files, remove-file, merge-files, export-file.
// They run the window's attachment commands; an error changes nothing.
#include "app/AttachmentCommands.h"
#include "base/PathInside.h"
#include "attachments/AttachmentMerge.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "config/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Parses a number counted from 1 into an index below count; -1 (with a message) otherwise.
int indexFrom(CliInvocation& inv, const QString& text, qsizetype count, const char* what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > count) {
        cli::fail(inv, QStringLiteral("no %1 %2 (there are %3)").arg(QLatin1String(what), text).arg(count));
        return -1;
    }
    return n - 1;
}

// The archive, the document (first argument) and its attachment from --attachment.
struct Target
{
    CliArchive archive;
    DA_Item item;
    int attachment = -1;
};

// With write, the load and the save are one write transaction (as for attach and edit):
// two commands on one document at once both keep their change.
bool openTarget(CliInvocation& inv, QStringList& args, Target& t, bool write)
{
    const QString attachment = cli::takeOption(args, QStringLiteral("--attachment"));
    if (!t.archive.openDocument(inv, args, t.item, write))
        return false;
    if (attachment.isEmpty()) {
        cli::fail(inv, QStringLiteral("--attachment I is required"));
        return false;
    }
    t.attachment = indexFrom(inv, attachment, t.item.attachments().size(), "attachment");
    return t.attachment >= 0;
}

// Commits the saved change; when that fails the files this command copied in go again.
int commitOrUndo(CliInvocation& inv, Target& t, const P_DocFiles& before)
{
    if (t.archive.commitWrite(inv))
        return 0;
    for (const QString& name : AttachmentCommands::NewStoredNames(before, t.item.attachments()))
        QFile::remove(pathInside(ProgramState::instance().attachmentFolder, name));
    return 1;
}

bool noOptionsLeft(CliInvocation& inv, const QStringList& args)
{
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--"))) {
            cli::fail(inv, QStringLiteral("unknown option %1").arg(a));
            return false;
        }
    return true;
}

int saveFailure(CliInvocation& inv, const cli::CapturedMessages& messages)
{
    return cli::fail(inv, messages.last.isEmpty() ? QStringLiteral("the document could not be saved") : messages.last);
}

int addFiles(CliInvocation& inv)
{
    QStringList args = inv.args;
    Target t;
    if (!openTarget(inv, args, t, true) || !noOptionsLeft(inv, args))
        return 1;
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("add-files needs at least one file"));
    for (const QString& file : std::as_const(args))
        if (!QFileInfo(file).isFile())
            return cli::fail(inv, QStringLiteral("no such file: %1").arg(file));
    cli::CapturedMessages messages;
    const P_DocFiles before = t.item.attachments();
    QStringList failed;
    AttachmentCommands::AddFiles(t.item.attachments()[t.attachment], args, &failed);
    if (!failed.isEmpty()) {
        for (const QString& name : AttachmentCommands::NewStoredNames(before, t.item.attachments()))
            QFile::remove(pathInside(ProgramState::instance().attachmentFolder, name));
        return cli::fail(inv, QStringLiteral("cannot copy %1 into the files folder").arg(failed.first()));
    }
    AttachmentCommands commands(*t.archive.store);
    if (!commands.Save(t.item, before))
        return saveFailure(inv, messages);
    return commitOrUndo(inv, t, before);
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
    const int k = indexFrom(inv, file, t.item.attachments().at(t.attachment).Files.size(), "file");
    if (k < 0)
        return 1;
    cli::CapturedMessages messages;
    const P_DocFiles before = t.item.attachments();
    P_DocFile removed;
    removed.Files.append(t.item.attachments().at(t.attachment).Files.at(k));
    t.item.attachments()[t.attachment].RemoveFile(k);
    AttachmentCommands commands(*t.archive.store);
    if (!commands.Save(t.item, before))
        return saveFailure(inv, messages);
    if (!t.archive.commitWrite(inv))
        return 1;
    // The stored file goes only once the committed row no longer names it.
    P_DocFiles gone{removed};
    t.archive.store->DeleteFilesNoLongerListed(gone);
    return 0;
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
    const P_DocFile& attachment = t.item.attachments().at(t.attachment);
    QList<int> files;
    for (const QString& part : list.split(QChar(','))) {
        const int k = indexFrom(inv, part.trimmed(), attachment.Files.size(), "file");
        if (k < 0)
            return 1;
        if (!AttachmentMerge::CanMerge(attachment.FilePath(k)))
            return cli::fail(inv, QStringLiteral("file %1 is neither a picture nor a PDF file").arg(k + 1));
        if (!files.contains(k))
            files << k;
    }
    std::sort(files.begin(), files.end());
    // The merge works in the temporary folder; the command line may have none set.
    ProgramState& state = ProgramState::instance();
    QTemporaryDir scratch;
    const QString savedTemp = state.tempFolder;
    if (state.tempFolder.isEmpty())
        state.tempFolder = scratch.path();
    cli::CapturedMessages messages;
    const P_DocFiles before = t.item.attachments();
    AttachmentCommands commands(*t.archive.store);
    const bool ok = commands.MergeFiles(t.item, t.attachment, files);
    state.tempFolder = savedTemp;
    if (!ok)
        return saveFailure(inv, messages);
    if (const int rc = commitOrUndo(inv, t, before))
        return rc;
    inv.out << t.item.attachments().at(t.attachment).Files.size() << '\n';
    return 0;
}

int exportFile(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString file = cli::takeOption(args, QStringLiteral("--file"));
    const QString out = cli::takeOption(args, QStringLiteral("--out"));
    Target t;
    if (!openTarget(inv, args, t, false) || !noOptionsLeft(inv, args))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    if (out.isEmpty())
        return cli::fail(inv, QStringLiteral("--out PATH is required"));
    const P_DocFile& attachment = t.item.attachments().at(t.attachment);
    const int k = indexFrom(inv, file, attachment.Files.size(), "file");
    if (k < 0)
        return 1;
    const QString stored = attachment.FilePath(k);
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        return cli::fail(inv, QStringLiteral("the stored file of file %1 is missing").arg(k + 1));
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
         QStringLiteral("remove-file ID --group N --attachment I --file K  remove file K and its stored file"),
         removeFile);
CLI_VERB(QStringLiteral("merge-files"),
         QStringLiteral("merge-files ID --group N --attachment I --files K,K,...\n"
                        "                                        pictures and PDF files into one new PDF file at\n"
                        "                                        the attachment's end; prints its number"),
         mergeFiles);
CLI_VERB(QStringLiteral("export-file"),
         QStringLiteral("export-file ID --group N --attachment I --file K --out PATH   copy a stored file out"),
         exportFile);
