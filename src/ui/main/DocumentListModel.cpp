/*
 * Answers the view's questions straight from the document store and holds no cell text. What it
 * does hold are the colour rules: the group type, today's date and the binder names, read by
 * settleColourRules and used by isAlert as rows are painted. The store doesn't tell the model
 * about changes, so the caller has to call reload, bindersChanged or columnsRearranged after one.
 */
#include "ui/main/DocumentListModel.h"

#include "config/ProgramState.h"
#include "db/Columns.h"
#include "db/DocumentStore.h"

#include <QBrush>
#include <QColor>
#include <QDate>

namespace {
const QColor kEvenRow(255, 255, 253);
const QColor kOddRow(255, 255, 225);
} // namespace

DocumentListModel::DocumentListModel(DA_Baza& baza, QObject* parent) : QAbstractTableModel(parent), m_baza(baza)
{
    settleColourRules();
}

int DocumentListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_baza.items.size());
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_baza.columns.size());
}

const DA_Item* DocumentListModel::itemAt(int row) const
{
    // The view may still ask for a row the store no longer has, so callers must expect null.
    if (row < 0 || row >= m_baza.items.size())
        return nullptr;
    return &m_baza.items.displayed(row);
}

int DocumentListModel::codeAt(int column) const
{
    // 0 is the answer for a column outside the list.
    return column >= 0 && column < m_baza.columns.size() ? m_baza.columns.at(column).code : 0;
}

bool DocumentListModel::isAlert(int row) const
{
    const DA_Item* item = itemAt(row);
    if (!item)
        return false;
    // In a customs group the due date alone decides, and the binder names play no part.
    if (m_customs)
        return item->Overdue(m_today);
    // Exact, case-sensitive: a binder the group does not list is worth a look.
    return !m_binderNames.contains(item->binder);
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const DA_Item* item = itemAt(row);
        const int code = codeAt(index.column());
        if (!item)
            return {};
        // Code -1 is the running number: it follows the displayed position, so row 0 shows 1
        // whatever the sort order.
        if (code == -1)
            return QString::number(row + 1);
        return Columns::cellText(*item, code, true);
    }
    case Qt::TextAlignmentRole: {
        // value() gives a default column for an index out of range, where at() would assert.
        const int align = m_baza.columns.value(index.column()).align;
        // 3 aligns right, 2 centres, and other values align left.
        const Qt::Alignment h = align == 3 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        // Counted from 0, so the first row takes kEvenRow.
        return QBrush(row % 2 ? kOddRow : kEvenRow);
    case Qt::ForegroundRole:
        return QBrush(isAlert(row) ? QColor(255, 0, 0) : QColor(0, 0, 0));
    default:
        return {};
    }
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_baza.columns.size())
        return {};
    const DA_Column& column = m_baza.columns.at(section);
    if (role == Qt::DisplayRole)
        return column.caption;
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment h =
            column.align == 3 ? Qt::AlignRight : column.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

void DocumentListModel::settleColourRules()
{
    m_customs = m_baza.currentType() == GroupType::Customs;
    // Fixed here rather than asked for each cell. A list left open past midnight goes on using the
    // old date until the rules are settled again.
    m_today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Emptied first, or names of removed binders would still count as known.
    m_binderNames.clear();
    for (const Segregator& binder : m_baza.state().binders.items())
        m_binderNames.insert(binder.name);
}

void DocumentListModel::reload()
{
    // The rules are settled inside the reset, so the view paints with the new ones. A reset also
    // clears the view's selection.
    beginResetModel();
    settleColourRules();
    endResetModel();
}

void DocumentListModel::bindersChanged()
{
    settleColourRules();
    // An empty table has no last cell to name, so nothing is sent. With rows, only the text colour
    // is announced, and selection and scroll position stay.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void DocumentListModel::columnsRearranged()
{
    const int columns = columnCount();
    if (columns == 0)
        return;
    // No reset is needed because the number of columns is the same, so the selection survives.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
}
