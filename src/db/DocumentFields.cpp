/*
 * Maps column codes and database column names to the members of DA_Item through one constant
 * table. codeOf turns a name or a number text into a code within one group type; set and get then
 * reach the member through the pointer stored with that code. A code without an entry can still be
 * read, since get passes it to Columns::cellText, but set refuses it.
 */
#include "db/DocumentFields.h"
#include "db/Columns.h"
#include "db/DocumentRecord.h"

namespace DocumentFields {

namespace {

struct Field
{
    int code;
    GroupType groupType;
    const char* column;
    // A pointer to member, not to a string, so one static table serves every record.
    QString DA_Item::*member;
};

const Field kFields[] = {
    {1, GroupType::Customs, "NumerWlasny", &DA_Item::ownNumber},
    {2, GroupType::Customs, "NumerDokumentu", &DA_Item::documentNumber},
    {3, GroupType::Customs, "Procedura", &DA_Item::procedure},
    {4, GroupType::Customs, "Czynnosc", &DA_Item::operation},
    {5, GroupType::Customs, "DataZgl", &DA_Item::declarationDate},
    {6, GroupType::Customs, "DataDos", &DA_Item::deliveryTerm},
    {7, GroupType::Customs, "DataZak", &DA_Item::completionDate},
    {8, GroupType::Customs, "NadawcaNazwa", &DA_Item::sender},
    {9, GroupType::Customs, "OdbiorcaNazwa", &DA_Item::receiver},
    {10, GroupType::Customs, "Odprawa", &DA_Item::clearance},
    {11, GroupType::Customs, "TowarOpisMemo", &DA_Item::goods},
    {110, GroupType::Customs, "FakturaNumer", &DA_Item::invoiceNumber},
    {kCustomsNotes, GroupType::Customs, "UWAGI", &DA_Item::customsNotes},
    {1000, GroupType::General, "Numer", &DA_Item::number},
    {1001, GroupType::General, "Nazwa", &DA_Item::name},
    {1002, GroupType::General, "Segregator", &DA_Item::binder},
    {1003, GroupType::General, "Teczka", &DA_Item::folder},
    {1004, GroupType::General, "DataWystawienia", &DA_Item::issueDate},
    {1005, GroupType::General, "DataWaznosci", &DA_Item::expiryDate},
    {1006, GroupType::General, "Wystawca", &DA_Item::issuer},
    {1007, GroupType::General, "MiejsceWystawienia", &DA_Item::placeOfIssue},
    {1008, GroupType::General, "Wartosc", &DA_Item::value},
    {1020, GroupType::General, "UWAGI", &DA_Item::notes},
};

// The two group types share no code, so the code alone picks the entry; null when there is none.
const Field* find(int code)
{
    for (const Field& f : kFields)
        if (f.code == code)
            return &f;
    return nullptr;
}

} // namespace

int codeOf(const QString& field, GroupType groupType)
{
    bool isNumber = false;
    const int code = field.toInt(&isNumber);
    for (const Field& f : kFields) {
        if (f.groupType != groupType)
            continue;
        // A number must equal a positive code of the group type: "5" gives 5 for customs and 0 for
        // general, and "-2" gives 0. Names ignore case: "uwagi" gives -2 or 1020 by group type.
        if (isNumber ? f.code == code && code > 0 : field.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return f.code;
    }
    return 0;
}

bool set(DA_Item& item, int code, const QString& text)
{
    const Field* f = find(code);
    if (!f)
        return false;
    item.*(f->member) = text;
    return true;
}

QString get(const DA_Item& item, int code)
{
    const Field* f = find(code);
    return f ? item.*(f->member) : Columns::cellText(item, code, true, Columns::KeepNoteLineBreaks);
}

} // namespace DocumentFields
