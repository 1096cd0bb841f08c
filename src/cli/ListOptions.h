#pragma once
#include "db/Columns.h"

#include <QList>
#include <QString>
#include <QStringList>

class DA_Baza;
class DA_Item;
struct CliInvocation;

// The options that choose and show a document list on the command line, shared by
// the verbs that print a list: --kind K --value V --binder B (category filter),
// --search TEXT, --sort CODE [--desc] and --columns CODE,...
struct ListOptions
{
    int sortCode = 0;            // 0: the query's order (newest first)
    bool descending = false;
    QList<DA_Column> columns;

    // Takes the options out of args and sets the store's filter. False after one
    // error line on stderr. Without --columns: the group type's default columns,
    // with the running number "LP" only when withRowNumber is set.
    bool take(CliInvocation& inv, QStringList& args, DA_Baza& store, GroupType groupType, bool withRowNumber = false);

    // Runs the list query and returns the documents in the order asked for. A query
    // that failed or stopped part way leaves store.lastError() set: callers fail then.
    QList<const DA_Item*> run(DA_Baza& store, GroupType groupType) const;
};
