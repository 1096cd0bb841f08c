#pragma once
#include "ui/main/SelectionRules.h"

#include <QList>
#include <QObject>

#include <functional>

class CommandGate;
class DA_Baza;
class MainMenus;
class QWidget;

namespace reports {
enum class Kind;
enum class Scope;
enum class Orientation;
} // namespace reports

// Menu "Wydruk" and the pop-up of the "Wydruk" button over the report generator: the
// report is drawn under a wait cursor and opened in the desktop's viewer.
class ReportCommands : public QObject
{
    Q_OBJECT
public:
    ReportCommands(QObject* parent, MainMenus& menus, CommandGate& gate, DA_Baza& baza,
                   std::function<QList<int>()> selectedRows);

    void run(reports::Kind kind, reports::Scope scope, reports::Orientation orientation);

private:
    DA_Baza& m_baza;
    std::function<QList<int>()> m_selectedRows;
    // The pop-up's entries follow the list as the menu bar's do.
    SelectionRules m_popupRules;
};
