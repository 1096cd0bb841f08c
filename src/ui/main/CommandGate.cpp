#include "ui/main/CommandGate.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

void CommandGate::markUnbuilt(QObject* control)
{
    m_unbuilt.insert(control);
    // Keeps the rule's last answer for when the command becomes available.
    enableIf(control, control->property("ruleEnabled").toBool());
}

void CommandGate::markBuilt(QObject* control)
{
    m_unbuilt.remove(control);
    enableIf(control, control->property("ruleEnabled").toBool());
}

void CommandGate::provide(QObject* control)
{
    m_unbuilt.remove(control);
    enableIf(control, true);
}

void CommandGate::enableIf(QObject* control, bool on)
{
    if (!control)
        return;
    // The rule's own answer stays readable even while the command is not available yet.
    control->setProperty("ruleEnabled", on);
    const bool effective = on && !m_unbuilt.contains(control);
    if (auto* a = qobject_cast<QAction*>(control))
        a->setEnabled(effective);
    else if (auto* w = qobject_cast<QWidget*>(control))
        w->setEnabled(effective);
}
