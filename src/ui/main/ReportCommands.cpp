/*
 * Ties the report entries of the menu bar and of the print pop-up to one method, run(), which has
 * the report generated and opens the written file. The constructor does the wiring from two small
 * tables: menu entries are found by name, pop-up entries by position. The rows to report on come
 * from a callback asked at the moment of use, so a report follows the selection as it is then.
 */
#include "ui/main/ReportCommands.h"

#include "base/UserDialogs.h"
#include "report/DocumentReport.h"
#include "ui/dialogs/DesktopOpener.h"
#include "ui/main/CommandGate.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

// A scoped wait cursor while a report is drawn.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ReportCommands::ReportCommands(QObject* parent, MainMenus& menus, CommandGate& gate, DA_Baza& baza,
                               std::function<QList<int>()> selectedRows)
    : QObject(parent), m_baza(baza), m_selectedRows(std::move(selectedRows)), m_popupRules(gate)
{
    using reports::Kind;
    using reports::Orientation;
    using reports::Scope;
    struct Entry
    {
        const char* name;
        Kind kind;
        Scope scope;
        Orientation orientation;
    };
    const Entry entries[] = {
        {"RaportSzczegolyWybrany1", Kind::Details, Scope::Chosen, Orientation::Upright},
        {"RaportSzczegolyWszystkie1", Kind::Details, Scope::AllOfList, Orientation::Upright},
        {"RaportSzczegolyZaznaczone1", Kind::Details, Scope::AllSelected, Orientation::Upright},
        {"RaportListaWszystkiePionowy1", Kind::List, Scope::AllOfList, Orientation::Upright},
        {"RaportListaWszystkiePoziomy1", Kind::List, Scope::AllOfList, Orientation::Sideways},
        {"RaportListaZaznaczonePionowy1", Kind::List, Scope::AllSelected, Orientation::Upright},
        {"RaportListaZaznaczonePoziomy1", Kind::List, Scope::AllSelected, Orientation::Sideways},
    };
    for (const Entry& e : entries) {
        QAction* action = menus.action(QString::fromLatin1(e.name));
        // A name the menus don't know is skipped, and the other reports still work.
        if (!action)
            continue;
        gate.markBuilt(action);
        // The list report's layouts are gated by their submenu; they need no rule of their own.
        if (e.kind == Kind::List)
            gate.enableIf(action, true);
        // The entry is captured by value, because the table is gone once the constructor returns.
        connect(action, &QAction::triggered, this, [this, e] { run(e.kind, e.scope, e.orientation); });
    }
    for (const char* submenu : {"RaportListaWszystkie1", "RaportListaZaznaczone1"})
        if (QMenu* menu = menus.menu(QString::fromLatin1(submenu)))
            gate.markBuilt(menu->menuAction());

    // The pop-up: the chosen document, all of the list, all selected (details reports).
    const QList<QAction*> popup = menus.popupPrint->actions();
    // The order must match that of the pop-up's actions: the first action gets the first scope and
    // need, and so on.
    const struct
    {
        Scope scope;
        SelectionRules::Need need;
    } popupEntries[] = {{Scope::Chosen, SelectionRules::OneSelected},
                        {Scope::AllOfList, SelectionRules::SomeListed},
                        {Scope::AllSelected, SelectionRules::SomeSelected}};
    // Stops at the shorter of the two, so a pop-up with two actions uses two rows of the table and
    // a fourth action would stay unconnected.
    for (int i = 0; i < popup.size() && i < 3; ++i) {
        gate.markBuilt(popup[i]);
        m_popupRules.add(popup[i], popupEntries[i].need);
        connect(popup[i], &QAction::triggered, this,
                [this, scope = popupEntries[i].scope] { run(Kind::Details, scope, Orientation::Upright); });
    }
    // The counts are taken as the pop-up opens, so nobody has to tell it about each change of
    // selection.
    connect(menus.popupPrint, &QMenu::aboutToShow, this,
            [this] { m_popupRules.apply(m_selectedRows().size(), m_baza.items.size()); });
}

void ReportCommands::run(reports::Kind kind, reports::Scope scope, reports::Orientation orientation)
{
    reports::Result result;
    {
        // The inner block ends the wait cursor before a message or the viewer appears, also when
        // the generator throws.
        WaitCursor wait;
        result = reports::GenerateReport(m_baza, kind, scope, orientation, m_selectedRows());
    }
    // Without a written file there is nothing to open; an empty error text means ending without a
    // message.
    if (result.status != reports::Result::Written) {
        if (!result.error.isEmpty())
            UserDialogs::current().showMessage(result.error);
        return;
    }
    DesktopOpen::file(result.path);
}
