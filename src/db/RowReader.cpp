#include "db/RowReader.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentRecord.h"

#include <QSqlQuery>
#include <QVariant>

RowReader::RowReader(const QSqlRecord& c, int groupType) : m_type(groupType)
{
    auto at = [&](const char* name) { return c.indexOf(QLatin1String(name)); };
    m_id = at("ID");
    m_group = at("Grupa");
    m_files = at("Pliki");
    m_notes = at("UWAGI");
    m_own = at("NumerWlasny");
    m_docNo = at("NumerDokumentu");
    m_proc = at("Procedura");
    m_oper = at("Czynnosc");
    m_dZgl = at("DataZgl");
    m_dDos = at("DataDos");
    m_dZak = at("DataZak");
    m_invoice = at("FakturaNumer");
    m_sender = at("NadawcaNazwa");
    m_receiver = at("OdbiorcaNazwa");
    m_clearance = at("Odprawa");
    m_goods = at("TowarOpisMemo");
    m_name = at("Nazwa");
    m_number = at("Numer");
    m_value = at("Wartosc");
    m_binder = at("Segregator");
    m_folder = at("Teczka");
    m_issue = at("DataWystawienia");
    m_expiry = at("DataWaznosci");
    m_issuer = at("Wystawca");
    m_place = at("MiejsceWystawienia");
}

template <typename Row>
void RowReader::readRow(const Row& row, DA_Item& item) const
{
    auto text = [&](int i) { return i < 0 ? QString() : row.value(i).toString(); };
    item.setId(text(m_id));
    item.groupCode = m_group < 0 ? 0 : row.value(m_group).toInt();
    if (m_type == 2) {
        item.ownNumber = text(m_own);
        item.documentNumber = text(m_docNo);
        item.procedure = text(m_proc);
        item.operation = text(m_oper);
        item.declarationDate = m_dZgl < 0 ? QString() : TBazaDM::DateColumnToText(row.value(m_dZgl));
        item.deliveryTerm = m_dDos < 0 ? QString() : TBazaDM::DateColumnToText(row.value(m_dDos));
        item.completionDate = m_dZak < 0 ? QString() : TBazaDM::DateColumnToText(row.value(m_dZak));
        item.invoiceNumber = text(m_invoice);
        item.sender = text(m_sender);
        item.receiver = text(m_receiver);
        item.clearance = text(m_clearance);
        item.goods = text(m_goods);
        item.customsNotes = text(m_notes);
    } else {
        item.name = text(m_name);
        item.number = text(m_number);
        item.value = text(m_value);
        item.binder = text(m_binder);
        item.folder = text(m_folder);
        item.issueDate = text(m_issue);
        item.expiryDate = text(m_expiry);
        item.issuer = text(m_issuer);
        item.placeOfIssue = text(m_place);
        item.notes = text(m_notes);
    }
    item.Attachments.AttachmentsFromText(text(m_files));
}

void RowReader::read(const QSqlQuery& row, DA_Item& item) const { readRow(row, item); }
void RowReader::read(const QSqlRecord& row, DA_Item& item) const { readRow(row, item); }
