#pragma once
#include "config/Vocabulary.h"

#include <QWidget>

class DA_Baza;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ProgramState;

// The category tree at the left of the list, with "Odśwież" and the binder manager
// button under it. Choosing an entry asks for the list to be narrowed to it.
class CategoryTreePanel : public QWidget
{
    Q_OBJECT
public:
    CategoryTreePanel(DA_Baza& baza, ProgramState& state, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* bindersButton() const { return m_binders; }

    // Builds the tree again from the current entries, without narrowing the list.
    void refill();
    // Rebuilds the entries from the list's values and the binders, keeping the chosen
    // heading where it still exists.
    void rebuild();

Q_SIGNALS:
    // kind and value of the chosen entry; parentName: its heading (empty at top level).
    void entryChosen(FilterKind kind, const QString& value, const QString& parentName);

private:
    void fill(const QString& wanted);
    void currentChanged(QTreeWidgetItem* current);

    DA_Baza& m_baza;
    ProgramState& m_state;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_binders = nullptr;
    bool m_suppressed = false;
};
