/*
 * Fixed column lists for searching the document tables, picked by group type: any type other than
 * Customs gets the general list.
 */
#include "db/Tables.h"

namespace Tables {

QStringList searchColumns(GroupType groupType)
{
    if (groupType == GroupType::Customs)
        return {QStringLiteral("NumerWlasny"), QStringLiteral("NumerDokumentu"), QStringLiteral("NadawcaNazwa"),
                QStringLiteral("OdbiorcaNazwa"), QStringLiteral("Procedura"), QStringLiteral("FakturaNumer"),
                QStringLiteral("Czynnosc"), QStringLiteral("Odprawa"), QStringLiteral("TowarOpisMemo"),
                QStringLiteral("DataZgl"), QStringLiteral("DataDos"), QStringLiteral("DataZak")};
    return {QStringLiteral("Numer"), QStringLiteral("Nazwa"), QStringLiteral("Segregator"), QStringLiteral("Teczka"),
            QStringLiteral("DataWystawienia"), QStringLiteral("DataWaznosci"), QStringLiteral("Wystawca"),
            QStringLiteral("MiejsceWystawienia"), QStringLiteral("Uwagi")};
}

QStringList customsDateColumns()
{
    // These three names also close the customs list in searchColumns, so a date column added or
    // renamed here has to change there too.
    return {QStringLiteral("DataZgl"), QStringLiteral("DataDos"), QStringLiteral("DataZak")};
}

} // namespace Tables
