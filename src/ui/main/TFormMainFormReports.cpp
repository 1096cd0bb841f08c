// The report commands of the main window: menu "Wydruk" and the "Wydruk" button's pop-up.
#include "ui/main/TFormMainForm.h"

#include "base/UserDialogs.h"
#include "report/DocumentReport.h"
#include "ui/main/MainMenus.h"
#include "ui/dialogs/DesktopOpener.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// A scoped wait cursor while a report is drawn.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each construction must be matched by exactly one
    // destruction; the scope guarantees it on every way out.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Maps each report action to a kind, scope and orientation, and sends all of them through
// runReport. The enabled state is left to m_gate, apart from the pop-up, which is worked out on
// opening.
void TFormMainForm::wireReports()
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
        QAction* action = m_menus->action(QString::fromLatin1(e.name));
        if (!action)
            continue;
        m_gate.markBuilt(action);
        // The list report's layouts are gated by their submenu; they need no rule of their own.
        if (e.kind == Kind::List)
            m_gate.enableIf(action, true);
        // The entry is captured by value because the table is local and gone by the time of the
        // click.
        connect(action, &QAction::triggered, this,
                [this, e] { runReport(e.kind, e.scope, e.orientation); });
    }
    for (const char* submenu : {"RaportListaWszystkie1", "RaportListaZaznaczone1"})
        if (QMenu* menu = m_menus->menu(QString::fromLatin1(submenu)))
            m_gate.markBuilt(menu->menuAction());

    // The pop-up: the chosen document, all of the list, all selected (details reports).
    const QList<QAction*> popup = m_menus->popupPrint->actions();
    // Matched to the pop-up's actions by position, so the order here must follow the order in that
    // menu. Actions after the third get no handler.
    const Scope scopes[] = {Scope::Chosen, Scope::AllOfList, Scope::AllSelected};
    for (int i = 0; i < popup.size() && i < 3; ++i) {
        m_gate.markBuilt(popup[i]);
        connect(popup[i], &QAction::triggered, this,
                [this, scope = scopes[i]] { runReport(Kind::Details, scope, Orientation::Upright); });
    }
    connect(m_menus->popupPrint, &QMenu::aboutToShow, this, [this, popup] {
        const qsizetype selected = selectedRows().size();
        if (popup.size() >= 3) {
            // A details report of the chosen document needs exactly one selected row: with two
            // rows selected this entry is off, while the one for all selected rows is on. The
            // middle entry depends only on the list having documents.
            m_gate.enableIf(popup[0], selected == 1);
            m_gate.enableIf(popup[1], m_baza.items.size() > 0);
            m_gate.enableIf(popup[2], selected > 0);
        }
    });
}

void TFormMainForm::runReport(reports::Kind kind, reports::Scope scope, reports::Orientation orientation)
{
    reports::Result result;
    {
        // The inner block ends the wait cursor before a message box or the opened report appears;
        // result is declared outside it to outlive the block.
        WaitCursor wait;
        // The selected rows are passed for every scope, also for a report of the whole list.
        result = reports::GenerateReport(m_baza, kind, scope, orientation, selectedRows());
    }
    if (result.status != reports::Result::Written) {
        // A report that was not written and carries no error text ends silently, and nothing is
        // opened.
        if (!result.error.isEmpty())
            UserDialogs::current().showMessage(result.error);
        return;
    }
    DesktopOpen::file(result.path);
}
