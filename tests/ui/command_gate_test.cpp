#include "ui/main/CommandGate.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
bool isEnabled(QObject* control)
{
    if (auto* a = qobject_cast<QAction*>(control))
        return a->isEnabled();
    return qobject_cast<QWidget*>(control)->isEnabled();
}
} // namespace

// A command that becomes unavailable and then available again keeps what its rule
// last said, whichever order the rule and the gate speak in.
TEST(CommandGate, RuleSurvivesUnavailableSpells)
{
    for (const bool rule : {true, false}) {
        CommandGate gate;
        QPushButton button;
        QAction action;
        for (QObject* control : {static_cast<QObject*>(&button), static_cast<QObject*>(&action)}) {
            gate.enableIf(control, rule);
            gate.markUnbuilt(control);
            EXPECT_FALSE(isEnabled(control));
            gate.markBuilt(control);
            EXPECT_EQ(isEnabled(control), rule) << rule;
            // A rule that speaks while the command is unavailable is kept as well.
            gate.markUnbuilt(control);
            gate.enableIf(control, !rule);
            EXPECT_FALSE(isEnabled(control));
            gate.markBuilt(control);
            EXPECT_EQ(isEnabled(control), !rule) << rule;
        }
    }
}
