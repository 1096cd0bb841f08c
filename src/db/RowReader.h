#pragma once
#include "config/Vocabulary.h"
#include "db/TextPool.h"

#include <QString>

#include <vector>

class DA_Item;
class RowCursor;

// Reads documents from the rows of one select: the column positions are looked up
// once, then every row is read by position. Equal short texts of a column share one
// string across the rows a reader reads.
class RowReader
{
public:
    RowReader(const RowCursor& columns, GroupType groupType);
    void read(const RowCursor& row, DA_Item& item);

private:
    QString text(const RowCursor& row, int column);

    GroupType m_type;
    int m_id, m_group, m_files;
    // Customs.
    int m_own, m_docNo, m_proc, m_oper, m_dZgl, m_dDos, m_dZak, m_invoice, m_sender, m_receiver, m_clearance, m_goods;
    // General.
    int m_name, m_number, m_value, m_binder, m_folder, m_issue, m_expiry, m_issuer, m_place;
    int m_notes;
    int m_version;
    int m_columnCount = 0;
    std::vector<TextPool> m_pools;   // by column position
};
