/*
 * Turns the rows of a select into documents. The constructor looks up the column positions once,
 * and read() then fills one item from the cursor's current row, so the caller advances the cursor
 * and the rows must keep the column layout given to the constructor. The group type picks which of
 * two sets of fields is filled; the fields only the other set has are left as they were. Texts
 * that may repeat go through one pool per column, which lives as long as the reader.
 */
#include "db/RowReader.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentRecord.h"

#include "db/RowCursor.h"

#include <algorithm>

RowReader::RowReader(const RowCursor& c, GroupType groupType) : m_type(groupType)
{
    // A column the select lacks gets -1, and each use of a position tests for that before touching
    // the row.
    auto at = [&](const char* name) { return c.columnIndex(QLatin1String(name)); };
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
    m_version = at("Wersja");
    // The pools must reach the highest position text() can be given: position 7 makes the count 8,
    // while a missing column adds nothing. The version column is left out because it is read as an
    // integer.
    for (int i : {m_id, m_group, m_files, m_notes, m_own, m_docNo, m_proc, m_oper, m_dZgl, m_dDos, m_dZak, m_invoice,
                  m_sender, m_receiver, m_clearance, m_goods, m_name, m_number, m_value, m_binder, m_folder, m_issue,
                  m_expiry, m_issuer, m_place})
        m_columnCount = std::max(m_columnCount, i + 1);
    m_pools.resize(size_t(m_columnCount));
}

QString RowReader::text(const RowCursor& row, int column)
{
    if (column < 0)
        return {};
    QByteArrayView bytes;
    // Without stored bytes the cursor makes the text itself and the pool is bypassed.
    if (!row.utf8(column, bytes))
        return row.text(column);
    return m_pools[size_t(column)].text(bytes);
}

void RowReader::read(const RowCursor& row, DA_Item& item)
{
    auto text = [&](int i) { return this->text(row, i); };
    // Null and missing dates give an empty text without reaching the conversion.
    auto date = [&](int i) { return i < 0 || row.isNull(i) ? QString() : TBazaDM::DateColumnToText(row.text(i)); };
    // Identifiers and attachment lists never repeat: no pool for them.
    item.setId(m_id < 0 ? QString() : row.text(m_id));
    item.groupCode = m_group < 0 ? 0 : int(row.integer(m_group));
    if (m_type == GroupType::Customs) {
        item.ownNumber = text(m_own);
        item.documentNumber = text(m_docNo);
        item.procedure = text(m_proc);
        item.operation = text(m_oper);
        item.declarationDate = date(m_dZgl);
        item.deliveryTerm = date(m_dDos);
        item.completionDate = date(m_dZak);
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
        // Unlike the customs dates, these are taken as stored, without conversion.
        item.issueDate = text(m_issue);
        item.expiryDate = text(m_expiry);
        item.issuer = text(m_issuer);
        item.placeOfIssue = text(m_place);
        item.notes = text(m_notes);
    }
    QByteArrayView files;
    if (m_files < 0)
        item.setAttachmentsText(QString());
    else if (row.utf8(m_files, files))
        item.setAttachmentsUtf8(files);
    else
        item.setAttachmentsText(row.text(m_files));
    // -1 tells a select without a version column from a stored version of 0.
    item.rowVersion = m_version < 0 ? -1 : int(row.integer(m_version));
}
