/*
 * Paints the cell as usual, then its bottom and right edges on top, so that selection and
 * background can't cover the lines.
 */
#include "ui/dialogs/GridLinesDelegate.h"

#include <QPainter>

void GridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(lineColour());
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
