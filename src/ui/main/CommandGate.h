#pragma once
#include <QSet>

class QObject;

// Keeps the commands that another piece of work still has to provide disabled, while
// each control's own rule (selection, group kind ...) stays readable in "ruleEnabled".
// One gate is shared by the main window and its panels.
class CommandGate
{
public:
    // Not available yet: shown, but disabled whatever its rule says.
    void markUnbuilt(QObject* control);
    // Available now: its rule alone decides whether it is enabled.
    void markBuilt(QObject* control);
    // Available now and always enabled (until a rule says otherwise).
    void provide(QObject* control);
    // Forget a control that is about to be deleted.
    void forget(QObject* control) { m_unbuilt.remove(control); }
    bool isUnbuilt(QObject* control) const { return m_unbuilt.contains(control); }

    void enableIf(QObject* control, bool on);

private:
    QSet<QObject*> m_unbuilt;
};
