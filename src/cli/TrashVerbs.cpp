// The archive's trash: list, restore, purge and empty.
#include "app/ArchiveTrash.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Replaces each character below 0x20, such as a tab or line feed, by one space. A tab in a name
// would otherwise shift the columns, and a line feed would split the row.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QChar(' ');
    return text;
}

// args holds what followed the word list. Nothing is printed until the format, the arguments and
// the read have all proved good.
int listItems(CliInvocation& inv, CliArchive& archive, QStringList& args)
{
    const QString format = cli::takeOption(args, QStringLiteral("--format"), QStringLiteral("tsv"));
    if (format != QLatin1String("tsv") && format != QLatin1String("json"))
        return cli::fail(inv, QStringLiteral("no such format: %1 (tsv or json)").arg(format));
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    QString why;
    const QList<TrashTable::Entry> items = ArchiveTrash(*archive.store).items(&why);
    // Tells a failed read from an empty trash, which gives no items and no reason.
    if (!why.isEmpty())
        return cli::fail(inv, QStringLiteral("the trash could not be read: %1").arg(why));
    QJsonArray json;
    for (const TrashTable::Entry& e : items) {
        // Converted to UTC first, so the text ends in Z and does not depend on the machine's time
        // zone.
        const QString deleted = e.deleted.toUTC().toString(Qt::ISODate);
        const QString kind = QString::fromLatin1(trashKindWord(e.kind));
        if (format == QLatin1String("json")) {
            // The texts go in unchanged, because JSON escapes control characters itself; oneLine
            // is for the tab-separated form.
            QJsonObject o{{QStringLiteral("id"), e.id},           {QStringLiteral("kind"), kind},
                          {QStringLiteral("group"), e.group},     {QStringLiteral("document"), e.documentId},
                          {QStringLiteral("name"), e.name},       {QStringLiteral("number"), e.number},
                          {QStringLiteral("deleted"), deleted}};
            // JSON leaves the key out when there is no label. The tab-separated row keeps an empty
            // column instead, so it has eight fields either way.
            if (!e.fileLabel.isEmpty())
                o.insert(QStringLiteral("file"), e.fileLabel);
            json.append(o);
        } else {
            inv.out << e.id << '\t' << kind << '\t' << e.group << '\t' << e.documentId << '\t' << oneLine(e.name) << '\t'
                    << oneLine(e.number) << '\t' << oneLine(e.fileLabel) << '\t' << deleted << '\n';
        }
    }
    // Written once after the loop, so that the output is a single document. An empty trash still
    // gives an empty array, while tsv prints nothing.
    if (format == QLatin1String("json"))
        inv.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

// Returns 0 after reporting the error itself, so the caller just has to stop. Valid numbers start
// at 1, which keeps 0 free for this.
qint64 itemNumber(CliInvocation& inv, QStringList& args)
{
    if (args.size() != 1) {
        // The size is not 1 here, so a list that is not empty has a second element to name.
        cli::fail(inv, args.isEmpty() ? QStringLiteral("a trash item number is needed (see: trash list)")
                                      : QStringLiteral("unexpected argument: %1").arg(args.at(1)));
        return 0;
    }
    bool ok = false;
    const qint64 id = args.first().toLongLong(&ok);
    if (!ok || id <= 0) {
        cli::fail(inv, QStringLiteral("not a trash item number: %1").arg(args.first()));
        return 0;
    }
    return id;
}

int trashVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("trash needs one of: list, restore, purge, empty"));
    const QString action = args.takeFirst();
    CliArchive archive;
    // Checked before the archive is opened, so a mistyped action is reported even when the archive
    // cannot be reached.
    if (!QStringList({"list", "restore", "purge", "empty"}).contains(action))
        return cli::fail(inv, QStringLiteral("no such trash action: %1 (list, restore, purge or empty)").arg(action));
    if (!archive.open(inv))
        return 1;
    ArchiveTrash trash(*archive.store);
    if (action == QLatin1String("list"))
        return listItems(inv, archive, args);
    if (action == QLatin1String("empty")) {
        const QString days = cli::takeOption(args, QStringLiteral("--older-than"));
        if (!args.isEmpty())
            return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
        // Left unset, it puts no age limit on empty, and the whole trash is purged.
        std::optional<QDateTime> before;
        if (!days.isEmpty()) {
            bool ok = false;
            const int n = days.toInt(&ok);
            // A negative count would put the limit in the future. With 7 the limit is this moment
            // less seven days, in UTC; with 0 it is this moment.
            if (!ok || n < 0)
                return cli::fail(inv, QStringLiteral("--older-than needs a number of days: %1").arg(days));
            before = QDateTime::currentDateTimeUtc().addDays(-n);
        }
        inv.out << trash.empty(before) << '\n';
        return 0;
    }
    // Purge and restore both take exactly one item number, so it is read once for the two of them.
    const qint64 id = itemNumber(inv, args);
    if (id == 0)
        return 1;
    if (action == QLatin1String("purge")) {
        QString why;
        return trash.purge(id, &why) ? 0 : cli::fail(inv, QStringLiteral("trash item %1: %2").arg(id).arg(why));
    }
    // Restore is the one action left, since unknown words were refused above.
    const ArchiveTrash::Restored r = trash.restore(id);
    if (!r.ok) {
        // A nonzero needsFirst is the number of the item that must come back before this one, so
        // the user learns what to restore next.
        if (r.needsFirst)
            return cli::fail(inv, QStringLiteral("trash item %1 belongs to trash item %2: restore that one first")
                                      .arg(id).arg(r.needsFirst));
        // simplified folds line breaks and runs of spaces, which keeps the message on one line.
        return cli::fail(inv, QStringLiteral("trash item %1: %2").arg(id).arg(r.error.simplified()));
    }
    // Scripts find the document again by this line, also when it got a new identifier.
    inv.out << r.documentId << '\n';
    return 0;
}

} // namespace

CLI_VERB("trash",
         "trash list [--format tsv|json]        the archive's trash: id, kind, group, document, name, number,\n"
         "                                        file, deleted (UTC)\n"
         "trash restore TRASH-ID                put an item back where it was; prints its document's identifier\n"
         "trash purge TRASH-ID                  delete an item and its stored files for good\n"
         "trash empty [--older-than DAYS]       purge every item (or those older); prints how many went",
         trashVerb);
