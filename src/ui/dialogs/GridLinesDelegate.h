#pragma once
#include <QColor>
#include <QStyledItemDelegate>

// Draws the right and bottom edge of every cell, so that a report-style QTreeWidget
// shows grid lines as a table view does.
class GridLinesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor lineColour() { return QColor(208, 208, 208); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
