/*
 * Turns a document's attachments into a flat table with one row for each file. rowsFor() builds
 * the rows, setRows() puts them into the model, and data() answers from them by column code, so
 * columns can be reordered without touching the rows. Attachment and file indexes in a row point
 * back into the document's list and fit only while that list keeps its order.
 */
#include "ui/main/FilesListModel.h"

#include "db/Columns.h"
#include "db/DocumentRecord.h"
#include "lang/LangAdmin.h"

#include <QBrush>
#include <QColor>

FilesListModel::FilesListModel(QObject* parent) : QAbstractTableModel(parent), m_columns(defaultColumns()) {}

QList<FileColumn> FilesListModel::defaultColumns()
{
    return Columns::attachmentDefaultSet();
}

QList<FileRow> FilesListModel::rowsFor(const DA_Item& item)
{
    QList<FileRow> rows;
    const P_DocFiles& list = item.attachments();
    for (int i = 0; i < list.size(); ++i) {
        const P_DocFile& a = list.at(i);
        FileRow first;
        first.attachment = i;
        first.group = i;
        // A blank code gets a placeholder, so the first row of an attachment stays recognisable.
        first.code = a.Code.trimmed().isEmpty() ? GetText(QStringLiteral("KOM"), QStringLiteral("[brak nazwy]")) : a.Code;
        first.number = a.Number;
        first.notes = a.Notes;
        first.attachmentId = a.id();
        // An attachment without files still gets this row, with fileIndex left at -1.
        if (!a.Files.isEmpty()) {
            first.fileLabel = a.FileLabel(0);
            first.fileIndex = 0;
            first.storedName = a.Files.at(0).StoredName;
        }
        rows << first;
        // Further files leave code, number and notes empty, so these show once per attachment.
        for (int k = 1; k < a.Files.size(); ++k) {
            FileRow more;
            more.attachment = i;
            more.group = i;
            more.fileLabel = a.FileLabel(k);
            more.fileIndex = k;
            more.attachmentId = a.id();
            more.storedName = a.Files.at(k).StoredName;
            rows << more;
        }
        // A separator follows only an attachment with several files, and never the last one.
        // Attachments with 3 files and 1 file give 3 + 1 + 1 = 5 rows.
        if (a.Files.size() > 1 && i + 1 < list.size()) {
            FileRow separator;
            separator.group = i;
            rows << separator;
        }
    }
    return rows;
}

int FilesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int FilesListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

const FileRow* FilesListModel::rowAt(int row) const
{
    // The pointer leads into m_rows and is invalid after the next setRows().
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

QVariant FilesListModel::data(const QModelIndex& index, int role) const
{
    const FileRow* row = rowAt(index.row());
    // An invalid index has row -1, for which rowAt() returns null.
    if (!row || index.column() >= m_columns.size())
        return {};
    const FileColumn& column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column.code) {
        case 2001: return row->code;
        case 2002: return row->number;
        case 2003: return row->notes;
        case 2004: return row->fileLabel;
        default: return {};
        }
    case Qt::BackgroundRole:
        // Colours alternate by attachment, not by row, and a separator takes the shade of the
        // attachment above it.
        return QBrush(row->group % 2 ? QColor(255, 255, 225) : QColor(255, 255, 253));
    case Qt::ForegroundRole:
        return QBrush(QColor(0, 0, 0));
    case Qt::TextAlignmentRole:
        // Align 3 is right and 2 is centre; other values fall back to left.
        return QVariant::fromValue((column.align == 3 ? Qt::AlignRight : column.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FilesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return {};
}

void FilesListModel::setRows(QList<FileRow> rows)
{
    // The reset makes views drop their old indexes and selection, so a selection has to be
    // restored after it.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
