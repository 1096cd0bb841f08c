#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "db/Columns.h"

class DA_Item;

// One column of the attachment list (codes 2001-2004 of db/Columns.h).
using FileColumn = DA_Column;

// One row of the attachment list: the attachment it belongs to (-1 for a separator
// row), the shown texts and the file index within the attachment.
struct FileRow
{
    int attachment = -1;        // index in the document's list; -1: separator
    int group = 0;              // attachment index the row belongs to (colours)
    QString code, number, notes, fileLabel;
    int fileIndex = -1;         // -1: no file on this row
    QString attachmentId;       // identity of the attachment in memory
    QString storedName;         // of the row's file
};

// The attachments and files of the selected document, one row per file.
class FilesListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FilesListModel(QObject* parent = nullptr);

    static QList<FileColumn> defaultColumns();
    // The rows of a document whose attachment list is already in display order.
    static QList<FileRow> rowsFor(const DA_Item& item);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<FileRow> rows);
    const FileRow* rowAt(int row) const;
    QList<FileColumn>& columns() { return m_columns; }
    const QList<FileColumn>& columns() const { return m_columns; }

private:
    QList<FileColumn> m_columns;
    QList<FileRow> m_rows;
};
