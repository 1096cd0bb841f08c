#pragma once
#include <QString>
#include <QStringList>
#include "config/Vocabulary.h"

// Names of the archive's tables and the columns the search box looks through.
namespace Tables {

inline const QString kCustoms = QStringLiteral("ZV_ITEMS");
inline const QString kGeneral = QStringLiteral("DK_ITEMS");
// The row version of both document tables, raised by every save.
inline const QString kRowVersion = QStringLiteral("Wersja");

// ZV_ITEMS for the customs type, DK_ITEMS for the general one.
inline const QString& forType(GroupType groupType) { return groupType == GroupType::Customs ? kCustoms : kGeneral; }

// Columns every search word is looked for in, in the order of the statement.
QStringList searchColumns(GroupType groupType);
// The customs date columns (searched as yyyy-mm-dd text).
QStringList customsDateColumns();
// Name of the full-text index table of a document table.
inline QString searchIndexOf(const QString& table) { return table + QStringLiteral("_FTS"); }

} // namespace Tables
