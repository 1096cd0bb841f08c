/*
 * Turns the list options of a verb into a filter on the store, then runs the query and hands back
 * the documents in the order asked for. take() has to succeed before run() is called: it writes
 * the filter straight into the store and keeps sort order and columns in the object, where run()
 * reads the sort. The result holds pointers into the store's own list, not copies, so they are
 * good only while that list stays unchanged.
 */
#include "cli/ListOptions.h"
#include "cli/CliVerbs.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "config/Settings.h"
#include "db/DocumentStore.h"

#include <QDir>

namespace {

// Parses "--columns CODE,CODE"; false after a message on a bad code.
bool listColumns(CliInvocation& inv, const QString& spec, GroupType groupType, bool withRowNumber,
                 QList<DA_Column>& columns)
{
    // Emptied here and again on a bad code, so the caller gets either the full set or no columns.
    columns.clear();
    const QList<DA_Column> defaults = Columns::defaultSet(groupType);
    if (spec.isEmpty()) {
        for (const DA_Column& c : defaults)
            if (c.code != -1 || withRowNumber)
                columns << c;
        return true;
    }
    // Empty parts are kept by split, so "3,,4" or a trailing comma is refused as a bad code. A
    // code named twice gives two columns.
    for (const QString& part : spec.split(QChar(','))) {
        bool number = false;
        const int code = part.trimmed().toInt(&number);
        if (!number || !Columns::belongsTo(code, groupType)) {
            cli::fail(inv, QStringLiteral("no such column for this group: %1").arg(part));
            columns.clear();
            return false;
        }
        // Alignment starts as 1 and is replaced by that of the default set when the code occurs
        // there.
        DA_Column column{code, Columns::defaultWidth(code), Columns::caption(code), 1};
        for (const DA_Column& d : defaults)
            if (d.code == code)
                column.align = d.align;
        columns << column;
    }
    return true;
}

} // namespace

bool ListOptions::take(CliInvocation& inv, QStringList& args, DA_Baza& store, GroupType groupType, bool withRowNumber)
{
    // A reference into the store: the filter changes while options are still being read, so after
    // a false return it may be half set and must not be queried.
    DA_Filtr& filter = store.items.filter;
    const QString kind = cli::takeOption(args, QStringLiteral("--kind"), QStringLiteral("1"));
    bool kindOk = false;
    const int kindNumber = kind.toInt(&kindOk);
    filter.kind = FilterKind(kindNumber);
    if (!kindOk || !QList<int>({1, 3, 4, 5, 1000}).contains(kindNumber)) {
        cli::fail(inv, QStringLiteral("no such filter kind: %1 (1, 3, 4, 5 or 1000)").arg(kind));
        return false;
    }
    filter.value = cli::takeOption(args, QStringLiteral("--value"));
    filter.binder = cli::takeOption(args, QStringLiteral("--binder"));
    filter.searchText = cli::takeOption(args, QStringLiteral("--search"));
    // Whether words are looked for in the files' text too is the user's setting, as in the window.
    store.state().settings.searchFileText =
        Settings::read(QDir(Folders::installedConfigFolder()).filePath(QStringLiteral("sk.ini"))).searchFileText;
    const QString sort = cli::takeOption(args, QStringLiteral("--sort"));
    descending = cli::takeFlag(args, QStringLiteral("--desc"));
    if (!listColumns(inv, cli::takeOption(args, QStringLiteral("--columns")), groupType, withRowNumber, columns))
        return false;
    // Stays 0 without --sort, and run() then ignores descending.
    sortCode = 0;
    if (!sort.isEmpty()) {
        bool number = false;
        sortCode = sort.toInt(&number);
        // 0 is refused because it stands for the query's own order.
        if (!number || sortCode <= 0 || !Columns::belongsTo(sortCode, groupType)) {
            cli::fail(inv, QStringLiteral("no such sort column for this group: %1").arg(sort));
            return false;
        }
    }
    return true;
}

QList<const DA_Item*> ListOptions::run(DA_Baza& store, GroupType groupType) const
{
    store.RunListQuery();
    QList<const DA_Item*> documents;
    if (sortCode > 0) {
        // The order must be set before SortList() applies it; the last argument is true for
        // ascending.
        store.setSort(groupType, sortCode, !descending);
        store.SortList();
        for (int r = 0; r < store.items.size(); ++r)
            documents << &store.items.displayed(r);
    } else {
        // The loop variable must stay a reference, or the stored addresses would point at a dead
        // copy.
        for (const DA_Item& d : store.items.records)
            documents << &d;
    }
    return documents;
}
