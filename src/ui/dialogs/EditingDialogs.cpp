/*
 * Runs the editing dialogs and fills the group and binder menus. The dialogs are made once and
 * reused, so each run first sets the item, binder or page and then calls exec(), which blocks
 * until the user closes the dialog. Accepted settings are written to disk at once; menu choices go
 * back to the caller through the choose callback.
 */
#include "ui/dialogs/EditingDialogs.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "config/SettingsFiles.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/TFormDokEdycja.h"
#include "ui/dialogs/TFormSegregator.h"
#include "ui/dialogs/TFormSegregatory.h"
#include "ui/dialogs/TFormUstawieniaProgramu.h"

#include <QMenu>

EditingDialogs::EditingDialogs(ProgramState& state, DA_Baza& baza, QWidget* window)
    : QObject(window), m_state(state), m_baza(baza)
{
    // Made first because the general editor is given this same binder dialog.
    m_binders = new TFormSegregatory(state.binders, window);
    m_general = new TFormSegregator(state, baza, m_binders, window);
    m_customs = new TFormDokEdycja(window);
    m_settings = new TFormUstawieniaProgramu(state.settings, baza.groups, window);
}

DocumentEditor EditingDialogs::editor()
{
    // Captures this, so the returned editor must not be used after this object is gone. The dialog
    // gets the item's address, so the item must stay in place until exec() returns.
    return [this](DA_Item& item, bool customs) {
        if (customs) {
            m_customs->setItem(&item);
            m_customs->exec();
            return m_customs->saved();
        }
        m_general->setItem(&item);
        m_general->exec();
        return m_general->saved();
    };
}

void EditingDialogs::runBinderManager(const QString& binderId)
{
    m_binders->positionOn(binderId);
    m_binders->exec();
}

bool EditingDialogs::runSettings(SettingsPage page)
{
    m_settings->openOnPage(int(page));
    if (m_settings->exec() != QDialog::Accepted)
        return false;
    // What "Zapisz" took must survive a crash, not wait for the close.
    const QStringList failed = writeSettingsFiles(m_state, m_baza.groups);
    // A failed write is reported, one file per line, but the result stays true: it tells that the
    // user accepted the settings, not that they reached the disk.
    if (!failed.isEmpty())
        UserDialogs::current().showMessage(GetText(QStringLiteral("KOM"), QStringLiteral("Nie można zapisać pliku")) +
                                           QStringLiteral(":\n\n") + failed.join(QChar('\n')));
    return true;
}

void EditingDialogs::fillGroupMenu(QMenu* menu, const QList<DocumentCommands::GroupEntry>& entries,
                                   const std::function<void(int)>& choose)
{
    // Deletes the old actions together with their connections, so filling the menu again does not
    // make one choice fire twice.
    menu->clear();
    for (const DocumentCommands::GroupEntry& e : entries) {
        QAction* a = menu->addAction(e.caption);
        a->setData(e.code);
        a->setEnabled(e.enabled);
        // Copied, as is choose, because the action may be triggered long after entries and the
        // caller's callback are gone.
        const int code = e.code;
        QObject::connect(a, &QAction::triggered, menu, [choose, code] { choose(code); });
    }
}

void EditingDialogs::fillBinderMenu(QMenu* menu, const QList<DocumentCommands::BinderEntry>& entries,
                                    const std::function<void(const QString&, const QString&)>& choose)
{
    menu->clear();
    for (const DocumentCommands::BinderEntry& b : entries) {
        QMenu* sub = menu->addMenu(b.caption);
        sub->menuAction()->setData(5);
        for (const DocumentCommands::FolderEntry& f : b.folders) {
            QAction* a = sub->addAction(f.caption);
            a->setData(f.tag);
            // The handler needs both values, since a folder is chosen within its binder's submenu;
            // they are copied because b and f refer into entries.
            const QString binder = b.binder;
            const QString folder = f.folder;
            QObject::connect(a, &QAction::triggered, menu, [choose, binder, folder] { choose(binder, folder); });
        }
    }
}
