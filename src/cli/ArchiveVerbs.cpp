// Verbs that read and change the archive: init, groups, add, edit, attach, show, delete, list.
#include "app/ArchiveSession.h"
#include "app/ArchiveTrash.h"
#include "config/ArchiveAddress.h"
#include "config/ArchiveLayout.h"
#include "config/Groups.h"
#include "config/ProgramState.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "cli/ListOptions.h"
#include "cli/SaveRetry.h"
#include "db/Columns.h"
#include "db/CsvExport.h"
#include "db/DocumentFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// The remaining arguments must all have been consumed.
bool noExtraArguments(CliInvocation& inv, const QStringList& args)
{
    // Callers take their known options out of args first, so whatever is left here is a mistake.
    // Only the first leftover is named.
    if (args.isEmpty())
        return true;
    cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    return false;
}

// Applies every --set FIELD=TEXT; false (nothing changed) on an unknown field.
bool applyFields(CliInvocation& inv, QStringList& args, GroupType groupType, DA_Item& item)
{
    // The fields are set on a copy, and item is replaced only after the last assignment succeeded.
    // With two --set options and a bad second one, item keeps its old values throughout.
    DA_Item changed = item;
    for (const QString& assignment : cli::takeOptions(args, QStringLiteral("--set"))) {
        // Only the first '=' splits, so a value may contain more of them: "F=a=b" gives field "F"
        // and text "a=b", and "F=" sets an empty text. Without any '=' the whole argument is taken
        // as the field name for the error message.
        const qsizetype eq = assignment.indexOf(QChar('='));
        const QString field = eq < 0 ? assignment : assignment.left(eq);
        const int code = DocumentFields::codeOf(field, groupType);
        // Code 0 stands for an unknown name. The test for eq comes first, so an assignment without
        // '=' never reaches set(), where mid(eq + 1) would pass the whole argument as the text.
        if (eq < 0 || code == 0 || !DocumentFields::set(changed, code, assignment.mid(eq + 1))) {
            cli::fail(inv, QStringLiteral("no such field for this group: %1").arg(field));
            return false;
        }
    }
    item = changed;
    return true;
}

int saveOrFail(CliInvocation& inv, CliArchive& archive, DA_Item& item)
{
    if (archive.store->Save(item) == SaveOutcome::NotWritten)
        return cli::fail(inv, QStringLiteral("the document could not be saved: %1").arg(archive.store->lastError()));
    // A save that was written still counts as failed when the open write transaction cannot be
    // committed. Without a transaction there is nothing to commit and the save alone decides.
    if (archive.write && !archive.commitWrite(inv))
        return 1;
    return 0;
}

// A server archive: tables made by the connection, the shared files folder stored in it.
int initServer(CliInvocation& inv, const QString& filesFolder)
{
    TBazaDM dm;
    if (!dm.Connect(inv.archive))
        return cli::fail(inv, dm.lastError());
    if (!filesFolder.isEmpty()) {
        const QFileInfo folder(filesFolder);
        if (!folder.isDir())
            return cli::fail(inv, QStringLiteral("no such folder: %1").arg(filesFolder));
        // The absolute path is stored, since a relative one would depend on the directory this
        // command was started in.
        if (!dm.setArchiveSetting(ArchiveSession::kFilesFolderSetting, folder.absoluteFilePath()))
            return cli::fail(inv, QStringLiteral("cannot store the files folder: %1").arg(dm.database().lastError().text()));
    }
    // The folder is asked for again after the optional store above, so --files-folder may be left
    // out when the archive already yields one. Only an empty answer makes the option necessary.
    const QString folder = ArchiveSession::serverFilesFolder(ProgramState::instance(), dm);
    if (folder.isEmpty())
        return cli::fail(inv, QStringLiteral("a new server archive needs --files-folder FOLDER (a folder every PC mounts)"));
    QDir().mkpath(ArchiveLayout::filesFolder(folder));
    ArchiveSession::prepareDictionaries(folder);
    inv.out << dm.path() << '\n';
    return 0;
}

int initVerb(CliInvocation& inv)
{
    // Server addresses branch off before any path handling, because the checks below treat
    // inv.archive as a file name. --files-folder is refused for a file archive instead of being
    // silently ignored.
    QStringList args = inv.args;
    const QString filesFolder = cli::takeOption(args, QStringLiteral("--files-folder"));
    if (!noExtraArguments(inv, args))
        return 1;
    if (ArchiveAddress::isServer(inv.archive))
        return initServer(inv, filesFolder);
    if (!filesFolder.isEmpty())
        return cli::fail(inv, QStringLiteral("--files-folder is for server archives; a file archive keeps its files beside it"));
    if (inv.archive.isEmpty())
        return cli::fail(inv, QStringLiteral("init needs --archive FILE"));
    const QFileInfo info(inv.archive);
    // Only the parent folder has to exist. It is not created here, so a mistyped path ends in an
    // error and not in a new folder tree.
    if (!info.absoluteDir().exists())
        return cli::fail(inv, QStringLiteral("no such folder: %1").arg(info.absolutePath()));
    // Refuse a foreign file before anything is written beside it.
    const TBazaDM::FileKind kind = TBazaDM::probeFile(info.absoluteFilePath());
    TBazaDM dm;
    // An existing file must open as an archive before prepareNewArchive() runs. A missing one
    // skips this, as there is nothing to open yet, and is connected for the first time below.
    if ((kind != TBazaDM::FileKind::Missing && !dm.Connect(info.absoluteFilePath())))
        return cli::fail(inv, dm.lastError());
    // prepareNewArchive() can fail before dm has connected to anything, which leaves lastError()
    // empty; the general "cannot create" text covers that case.
    if (!ArchiveSession::prepareNewArchive(info.absoluteFilePath(), QString()) || !dm.Connect(info.absoluteFilePath()))
        return cli::fail(inv, dm.lastError().isEmpty() ? QStringLiteral("cannot create %1").arg(info.absoluteFilePath())
                                                       : dm.lastError());
    // init is also the check of an existing archive: the full one.
    if (const QString problem = dm.checkIntegrity(true); !problem.isEmpty())
        return cli::fail(inv, QStringLiteral("the archive is damaged: %1").arg(problem));
    // A big archive skipped the search index check at open.
    const QString note = dm.openNote().isEmpty() ? dm.checkSearchIndexContents() : dm.openNote();
    // A note is a warning and not a failure: it goes to the error stream and the exit code stays
    // 0, so standard output carries just the archive's path for scripts.
    if (!note.isEmpty())
        inv.err << "skrytnik-cli: " << note << '\n';
    inv.out << info.absoluteFilePath() << '\n';
    return 0;
}

int groupsVerb(CliInvocation& inv)
{
    CliArchive archive;
    // Arguments are checked before the archive is opened, so a mistyped command does not touch it.
    if (!noExtraArguments(inv, inv.args) || !archive.open(inv))
        return 1;
    for (const DA_Grupa& g : archive.store->groups.items())
        inv.out << g.code << '\t' << g.type << '\t' << g.visible << '\t' << GroupList::displayName(g) << '\n';
    return 0;
}

int addVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    // The group has to be selected before the fields are applied, because applyFields() looks
    // names up by archive.groupType. The same field name may be unknown in another type of group.
    if (!archive.open(inv) || !archive.selectGroup(inv, cli::takeOption(args, QStringLiteral("--group"))))
        return 1;
    DA_Item item;
    // --set options are taken out of args by applyFields(), so noExtraArguments() must run after
    // it; the other way round each assignment would be reported as unexpected.
    if (!applyFields(inv, args, archive.groupType, item) || !noExtraArguments(inv, args))
        return 1;
    if (const int rc = saveOrFail(inv, archive, item))
        return rc;
    // Printed only after saveOrFail() returned 0, so a script that reads an identifier can rely on
    // the document being stored.
    inv.out << item.id() << '\n';
    return 0;
}

// Saves item; when another program saved it first, loads it again, lets change redo the
// change on it and saves again, up to cli::kSaveTries times. 0 once committed.
int saveWithRetries(CliInvocation& inv, CliArchive& archive, DA_Item& item, const std::function<bool()>& change)
{
    // Kept apart from item, which every reload overwrites. The change callback works on the same
    // item object through its own capture, so both must refer to one variable.
    const QString id = item.id();
    for (int attempt = 1;; ++attempt) {
        // A failed commit ends the command with 1 and is not tried again; only a save refused
        // because of a conflict leads to another round.
        if (archive.store->Save(item) != SaveOutcome::NotWritten)
            return archive.write && !archive.commitWrite(inv) ? 1 : 0;
        // Errors other than a conflict would come back on every try, so they end the loop at once.
        // A conflict on the last permitted try is reported in the same way.
        if (!archive.store->lastSaveConflict() || attempt == cli::kSaveTries)
            return cli::fail(inv, QStringLiteral("the document could not be saved: %1").arg(archive.store->lastError()));
        cli::pauseAfterConflict(attempt);
        if (!cli::reloadForRetry(inv, archive, id, item) || !change())
            return 1;
    }
}

int editVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    DA_Item item;
    if (!archive.openDocument(inv, args, item, true))
        return 1;
    // applyFields() removes the options it reads, so every try needs a fresh copy of the
    // arguments. Working on args itself would leave a second try with nothing to set, and it would
    // save the reloaded document unchanged.
    const QStringList fields = args;
    const auto change = [&] {
        QStringList rest = fields;
        return applyFields(inv, rest, archive.groupType, item) && noExtraArguments(inv, rest);
    };
    // The first application happens here, before any save. saveWithRetries() calls change only
    // after a reload.
    if (!change())
        return 1;
    return saveWithRetries(inv, archive, item, change);
}

int attachVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    P_DocFile attachment;
    // The attachment's own options are taken before openDocument(), so that what remains in args
    // after it can be read as the list of files.
    attachment.Code = cli::takeOption(args, QStringLiteral("--code"));
    attachment.Number = cli::takeOption(args, QStringLiteral("--number"));
    attachment.Notes = cli::takeOption(args, QStringLiteral("--notes"));
    DA_Item item;
    if (!archive.openDocument(inv, args, item, true))
        return 1;
    // All files are checked before the first is copied, so a wrong name late in the list leaves no
    // copies behind.
    for (const QString& file : std::as_const(args))
        if (!QFileInfo(file).isFile())
            return cli::fail(inv, QStringLiteral("no such file: %1").arg(file));
    QDir().mkpath(archive.store->state().attachmentFolder);
    for (const QString& file : std::as_const(args)) {
        const qsizetype before = attachment.Files.size();
        attachment.AddFile(QString(), QFileInfo(file).absoluteFilePath(), true, archive.store->state().attachmentFolder);
        // Success is judged by the number of files: if AddFile() did not add an entry, the copy
        // failed. The copies made so far for this attachment are then deleted, so attach takes all
        // files or none.
        if (attachment.Files.size() == before) {
            attachment.DeleteFilesAndClear(archive.store->state().attachmentFolder);
            return cli::fail(inv, QStringLiteral("cannot copy %1 into the files folder").arg(file));
        }
    }
    // Appended here for the first try, while change appends again only to a freshly loaded item.
    // Each loaded document thus gets the attachment once, and the files are copied only once
    // however many tries are needed.
    item.attachments().append(attachment);
    const auto change = [&] {
        item.attachments().append(attachment);
        return true;
    };
    if (const int rc = saveWithRetries(inv, archive, item, change)) {
        // The copies are new names no document lists (the item may be another load by now).
        attachment.DeleteFilesAndClear(archive.store->state().attachmentFolder);
        return rc;
    }
    return 0;
}

QJsonObject documentJson(const DA_Item& item, GroupType groupType)
{
    QJsonObject o;
    o.insert(QStringLiteral("ID"), item.id());
    o.insert(QStringLiteral("group"), item.groupCode);
    // Field codes become the keys as decimal text. QJsonObject orders its keys as strings, so "10"
    // is printed before "2"; readers must look fields up by key and not by position.
    for (int code : Columns::catalogue(groupType))
        o.insert(QString::number(code), DocumentFields::get(item, code));
    // These notes are inserted apart from the catalogue loop, and only for customs groups, so in
    // other groups the key is absent and not empty.
    if (groupType == GroupType::Customs)
        o.insert(QStringLiteral("UWAGI"), item.customsNotes);
    QJsonArray attachments;
    for (const P_DocFile& a : item.attachments()) {
        QJsonArray files;
        for (const P_FileItem& f : a.Files)
            files.append(QJsonObject{{QStringLiteral("name"), f.Name}, {QStringLiteral("stored"), f.StoredName}});
        attachments.append(QJsonObject{{QStringLiteral("code"), a.Code},
                                       {QStringLiteral("number"), a.Number},
                                       {QStringLiteral("notes"), a.Notes},
                                       {QStringLiteral("files"), files}});
    }
    o.insert(QStringLiteral("attachments"), attachments);
    return o;
}

int showVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    DA_Item item;
    // Opened without the write flag that edit, attach and delete pass, since nothing is changed
    // here.
    if (!archive.openDocument(inv, args, item) || !noExtraArguments(inv, args))
        return 1;
    inv.out << QJsonDocument(documentJson(item, archive.groupType)).toJson(QJsonDocument::Indented);
    return 0;
}

int deleteVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    DA_Item item;
    if (!archive.openDocument(inv, args, item, true) || !noExtraArguments(inv, args))
        return 1;
    QString why;
    // Into the trash, in the command's write transaction.
    if (!ArchiveTrash(*archive.store).moveDocument(archive.store->table(), item.id(), ArchiveTrash::newOperation(), &why))
        return cli::fail(inv, QStringLiteral("the document could not be deleted: %1").arg(why));
    return archive.commitWrite(inv) ? 0 : 1;
}

QString tsvCell(QString text)
{
    // Each control character becomes one space, so a tab or line break inside a value cannot start
    // a new cell or row. The length is kept: a CR LF pair turns into two spaces.
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QChar(' ');
    return text;
}

int listVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    if (!archive.open(inv) || !archive.selectGroup(inv, cli::takeOption(args, QStringLiteral("--group"))))
        return 1;
    DA_Baza& store = *archive.store;
    ListOptions options;
    // ListOptions takes its own options out of args first and needs the group type to do so.
    // --format follows, and only then can a leftover be called unexpected.
    if (!options.take(inv, args, store, archive.groupType))
        return 1;
    const QString format = cli::takeOption(args, QStringLiteral("--format"), QStringLiteral("tsv"));
    if (!noExtraArguments(inv, args))
        return 1;
    // The format is checked before the query, so a typing error costs no read of the archive.
    if (!QStringList({"tsv", "json", "csv"}).contains(format))
        return cli::fail(inv, QStringLiteral("no such format: %1 (tsv, json or csv)").arg(format));
    const QList<DA_Column>& columns = options.columns;
    const QList<const DA_Item*> documents = options.run(store, archive.groupType);
    // A partial list must never read as the whole group.
    if (!store.lastError().isEmpty())
        return cli::fail(inv, QStringLiteral("the archive could not be read: %1").arg(store.lastError()));

    if (format == QLatin1String("csv")) {
        const QByteArray bytes = CsvExport::build(documents, columns);
        // The bytes go straight to stdout, past the text stream. Text still waiting in inv.out has
        // to be flushed first, or it would appear after the CSV data.
        inv.out.flush();
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    if (format == QLatin1String("json")) {
        QJsonArray rows;
        for (int i = 0; i < documents.size(); ++i) {
            QJsonObject o{{QStringLiteral("ID"), documents[i]->id()}};
            for (const DA_Column& c : columns)
                o.insert(QString::number(c.code),
                         c.code == -1 ? QString::number(i + 1) : Columns::cellText(*documents[i], c.code, true));
            rows.append(o);
        }
        inv.out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return 0;
    }
    QStringList header;
    for (const DA_Column& c : columns)
        header << c.caption;
    // The header is written even when no document matches, so an empty result is one line in TSV
    // and an empty array in JSON.
    inv.out << header.join(QChar('\t')) << '\n';
    for (int i = 0; i < documents.size(); ++i) {
        QStringList cells;
        for (const DA_Column& c : columns)
            cells << tsvCell(c.code == -1 ? QString::number(i + 1) : Columns::cellText(*documents[i], c.code, true));
        inv.out << cells.join(QChar('\t')) << '\n';
    }
    return 0;
}

} // namespace

CLI_VERB("init", "init [--files-folder FOLDER]          create a new archive (or check an existing one); a server\n"
                 "       archive (--archive postgresql://user@host:port/database) needs the shared files folder", initVerb);
CLI_VERB("groups", "groups                                list the groups: code, type, visible, name", groupsVerb);
CLI_VERB("add", "add --group N --set FIELD=TEXT...     add a document, print its identifier", addVerb);
CLI_VERB("edit", "edit ID --group N --set FIELD=TEXT... change fields of a document", editVerb);
CLI_VERB("attach", "attach ID --group N [--code T] [--number T] [--notes T] FILE...", attachVerb);
CLI_VERB("show", "show ID --group N                     print a document as JSON", showVerb);
CLI_VERB("delete", "delete ID --group N                   move a document with its files into the trash", deleteVerb);
CLI_VERB("list", "list --group N [--kind K --value V --binder B] [--search TEXT]\n"
                 "       [--sort CODE [--desc]] [--columns CODE,...] [--format tsv|json|csv]", listVerb);
