#include "db/DocumentFields.h"
#include "db/Columns.h"
#include "db/DocumentRecord.h"

namespace DocumentFields {

namespace {

struct Field
{
    int code;
    int groupType;
    const char* column;
    QString DA_Item::*member;
};

const Field kFields[] = {
    {1, 2, "NumerWlasny", &DA_Item::ownNumber},
    {2, 2, "NumerDokumentu", &DA_Item::documentNumber},
    {3, 2, "Procedura", &DA_Item::procedure},
    {4, 2, "Czynnosc", &DA_Item::operation},
    {5, 2, "DataZgl", &DA_Item::declarationDate},
    {6, 2, "DataDos", &DA_Item::deliveryTerm},
    {7, 2, "DataZak", &DA_Item::completionDate},
    {8, 2, "NadawcaNazwa", &DA_Item::sender},
    {9, 2, "OdbiorcaNazwa", &DA_Item::receiver},
    {10, 2, "Odprawa", &DA_Item::clearance},
    {11, 2, "TowarOpisMemo", &DA_Item::goods},
    {110, 2, "FakturaNumer", &DA_Item::invoiceNumber},
    {kCustomsNotes, 2, "UWAGI", &DA_Item::customsNotes},
    {1000, 1, "Numer", &DA_Item::number},
    {1001, 1, "Nazwa", &DA_Item::name},
    {1002, 1, "Segregator", &DA_Item::binder},
    {1003, 1, "Teczka", &DA_Item::folder},
    {1004, 1, "DataWystawienia", &DA_Item::issueDate},
    {1005, 1, "DataWaznosci", &DA_Item::expiryDate},
    {1006, 1, "Wystawca", &DA_Item::issuer},
    {1007, 1, "MiejsceWystawienia", &DA_Item::placeOfIssue},
    {1008, 1, "Wartosc", &DA_Item::value},
    {1020, 1, "UWAGI", &DA_Item::notes},
};

const Field* find(int code)
{
    for (const Field& f : kFields)
        if (f.code == code)
            return &f;
    return nullptr;
}

} // namespace

int codeOf(const QString& field, int groupType)
{
    const int type = groupType == 2 ? 2 : 1;
    bool isNumber = false;
    const int code = field.toInt(&isNumber);
    for (const Field& f : kFields) {
        if (f.groupType != type)
            continue;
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
