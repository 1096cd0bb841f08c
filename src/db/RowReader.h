#pragma once

class DA_Item;
class RowCursor;

// Reads documents from the rows of one select: the column positions are looked up
// once, then every row is read by position.
class RowReader
{
public:
    RowReader(const RowCursor& columns, int groupType);
    void read(const RowCursor& row, DA_Item& item) const;

private:
    int m_type;
    int m_id, m_group, m_files;
    // Customs.
    int m_own, m_docNo, m_proc, m_oper, m_dZgl, m_dDos, m_dZak, m_invoice, m_sender, m_receiver, m_clearance, m_goods;
    // General.
    int m_name, m_number, m_value, m_binder, m_folder, m_issue, m_expiry, m_issuer, m_place;
    int m_notes;
};
