#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>

// Colours the editors share: a field holding a wrong date is pink, other fields keep
// the light tooltip background.
namespace DialogColours {

inline QColor wrongDate() { return QColor(255, 213, 213); }
inline QColor field() { return QPalette().color(QPalette::ToolTipBase); }

inline void setFieldColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

inline void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

} // namespace DialogColours
