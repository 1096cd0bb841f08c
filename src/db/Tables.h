#pragma once
#include <QString>
#include <QStringList>

// Names of the archive's tables and the columns the search box looks through.
namespace Tables {

inline const QString kCustoms = QStringLiteral("ZV_ITEMS");
inline const QString kGeneral = QStringLiteral("DK_ITEMS");
// The row version of both document tables, raised by every save.
inline const QString kRowVersion = QStringLiteral("Wersja");

// ZV_ITEMS for the customs type (2), DK_ITEMS for any other.
inline const QString& forType(int groupType) { return groupType == 2 ? kCustoms : kGeneral; }

// Columns every search word is looked for in, in the order of the statement.
QStringList searchColumns(int groupType);
// The customs date columns (searched as yyyy-mm-dd text).
QStringList customsDateColumns();
// Name of the full-text index table of a document table.
inline QString searchIndexOf(const QString& table) { return table + QStringLiteral("_FTS"); }

} // namespace Tables
