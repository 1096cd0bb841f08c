/*
 * Pairs controls with what they need and, on apply(), tells the gate for each whether the current
 * counts of selected and listed rows meet that need.
 */
#include "ui/main/SelectionRules.h"

#include "ui/main/CommandGate.h"

void SelectionRules::add(QObject* control, Need need)
{
    // A null control is dropped here, so apply() needs no check.
    if (control)
        m_rules.append({control, need});
}

bool SelectionRules::allows(Need need, qsizetype selected, qsizetype listed)
{
    switch (need) {
    case OneSelected:
        return selected == 1;
    case SomeSelected:
        return selected > 0;
    case SomeListed:
        return listed > 0;
    }
    return false;
}

void SelectionRules::apply(qsizetype selected, qsizetype listed) const
{
    for (const Rule& r : m_rules)
        m_gate.enableIf(r.control, allows(r.need, selected, listed));
}
