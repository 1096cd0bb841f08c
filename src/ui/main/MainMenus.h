#pragma once
#include <QList>
#include <QString>

class CommandGate;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Builds the menu bar and the window's pop-up menus; it connects nothing. Every entry
// carries its object name, so a feature finds its entries by name and wires them:
//     QAction* a = menus.action("Utwrzkopi1");
//     gate.markBuilt(a);  // or gate.provide(a)
//     connect(a, &QAction::triggered, ...);
// Entries whose command is not built yet start disabled through the gate.
class MainMenus
{
public:
    MainMenus(QMenuBar* bar, QWidget* owner, CommandGate& gate);

    // Any entry or submenu by object name (menu bar and pop-ups), or null.
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // Menu bar entries the window's rules switch on and off.
    QAction* open = nullptr;          // "Zmień bazę danych..."
    QAction* backup = nullptr;        // submenu "Bezpieczeństwo danych"
    QAction* import = nullptr;        // submenu "Importuj dane"
    QAction* help = nullptr;          // "Pomoc do programu"
    QAction* add = nullptr;
    QAction* edit = nullptr;
    QAction* copy = nullptr;
    QAction* remove = nullptr;
    QAction* reportOne = nullptr;
    QList<QAction*> allOfList;        // details report, list report, CSV of all rows
    QList<QAction*> selected;         // the same for the selected rows

    // Pop-ups: documents, attachments, the "Wydruk" button, the tree, the column headers.
    QMenu* popupActions = nullptr;
    QMenu* popupFiles = nullptr;
    QMenu* popupPrint = nullptr;
    QMenu* popupTree = nullptr;
    QMenu* columnMenu = nullptr;

    // Document pop-up entries.
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popCopy = nullptr;
    QAction* popDelete = nullptr;
    QAction* popAddAttachment = nullptr;
    QMenu* popCopyCustoms = nullptr;   // entries carry the copied field's code as data
    QMenu* popCopyGeneral = nullptr;
    QMenu* popMoveGroup = nullptr;
    QMenu* popMoveBinder = nullptr;
    QMenu* popBinders = nullptr;

private:
    void buildBar(QMenuBar* bar);
    void buildPopups();
    QAction* entry(QMenu* menu, const char* name, const QString& text, bool built);

    QWidget* m_owner;
    CommandGate& m_gate;
};
