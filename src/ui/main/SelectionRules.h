#pragma once
#include <QList>

class CommandGate;
class QObject;

// The one home of the rules by which commands follow the document list: the menu bar's
// entries, the list's buttons and the "Wydruk" pop-up each name what they need, and
// apply() decides for all of them from the same two counts.
class SelectionRules
{
public:
    enum Need {
        OneSelected,    // exactly one selected row (the chosen document's report)
        SomeSelected,   // at least one selected row
        SomeListed,     // at least one row in the list, selected or not
    };

    explicit SelectionRules(CommandGate& gate) : m_gate(gate) {}

    void add(QObject* control, Need need);
    static bool allows(Need need, qsizetype selected, qsizetype listed);
    void apply(qsizetype selected, qsizetype listed) const;

private:
    struct Rule
    {
        QObject* control;
        Need need;
    };
    CommandGate& m_gate;
    QList<Rule> m_rules;
};
