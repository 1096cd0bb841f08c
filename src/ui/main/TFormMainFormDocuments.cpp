// The main window's document commands: the window collects the selection, runs the
// command and shows what the result asks for.
#include "ui/main/TFormMainForm.h"
#include "ui/main/InboxCommands.h"
#include "app/DocumentCommands.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/EditingDialogs.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/CategoryTreePanel.h"
#include "ui/main/DocumentListPanel.h"
#include "ui/main/GroupStrip.h"
#include "ui/main/ListToolStrip.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// Connects the document commands of the menus, tool strips and pop-up to slots that mostly share
// one path: take the selection, pass its ids to m_commands, and let applyCommandResult turn the
// returned CommandResult into list and tree updates. m_editing supplies the dialogs, including the
// editor that adding and editing hand to m_commands. Both objects are created here, so this has to
// run before a slot does. The pop-up's state is not tracked while it is closed;
// PopupMenuAkcjePopup works it out each time the menu is about to open.
void TFormMainForm::wireDocumentCommands()
{
    m_commands = std::make_unique<DocumentCommands>(m_baza, m_state);
    m_editing = new EditingDialogs(m_state, m_baza, this);
    MainMenus& menus = *m_menus;

    // Commands that follow the selection keep their rule's state; the others are always on.
    m_gate.provide(menus.add);
    connect(menus.add, &QAction::triggered, this, &TFormMainForm::SpeedButtonDodajFormClick);
    QToolButton* add = m_tools->addButton();
    QToolButton* edit = m_tools->editButton();
    QToolButton* remove = m_tools->deleteButton();
    QPushButton* binders = m_treePanel->bindersButton();
    m_gate.provide(add);
    m_gate.provide(binders);
    for (QObject* c : std::initializer_list<QObject*>{edit, remove, menus.edit, menus.copy, menus.remove})
        m_gate.markBuilt(c);
    connect(add, &QToolButton::clicked, this, &TFormMainForm::SpeedButtonDodajFormClick);
    connect(edit, &QToolButton::clicked, this, &TFormMainForm::EdycjaDokumentu);
    connect(menus.edit, &QAction::triggered, this, &TFormMainForm::EdycjaDokumentu);
    connect(menus.copy, &QAction::triggered, this, &TFormMainForm::Utwrzkopibezzacznikw1Click);
    connect(remove, &QToolButton::clicked, this, &TFormMainForm::SpeedButtonUsunClick);
    connect(menus.remove, &QAction::triggered, this, &TFormMainForm::SpeedButtonUsunClick);
    connect(binders, &QPushButton::clicked, this, &TFormMainForm::SpeedButtonSegregatoryEdytujClick);
    connect(m_listPanel, &DocumentListPanel::activated, this, [this] { EdycjaDokumentu(); });

    QAction* update = menus.action(QStringLiteral("Utwrzsowniksegre1"));
    m_gate.provide(update);
    connect(update, &QAction::triggered, this, &TFormMainForm::Utwrzsowniksegre1Click);
    QAction* settings = menus.action(QStringLiteral("Ustawieniaprogramu1"));
    m_gate.provide(settings);
    connect(settings, &QAction::triggered, this, &TFormMainForm::Ustawieniaprogramu1Click);
    m_gate.provide(m_top->settingsButton());
    connect(m_top->settingsButton(), &QToolButton::clicked, this, &TFormMainForm::SpeedButton5Click);

    // The document pop-up menu.
    connect(menus.popAdd, &QAction::triggered, this, &TFormMainForm::SpeedButtonDodajFormClick);
    connect(menus.popEdit, &QAction::triggered, this, &TFormMainForm::EdycjaDokumentu);
    connect(menus.popCopy, &QAction::triggered, this, &TFormMainForm::Utwrzkopibezzacznikw1Click);
    connect(menus.popDelete, &QAction::triggered, this, &TFormMainForm::SpeedButtonUsunClick);
    // Each entry's code is read from its data once, here: an entry added to these submenus later
    // would have no handler, and one without a number in its data would send 0.
    for (QMenu* copy : {menus.popCopyCustoms, menus.popCopyGeneral})
        for (QAction* a : copy->actions())
            connect(a, &QAction::triggered, this, [this, code = a->data().toInt()] { Nrdokumentu1Click(code); });
    connect(menus.action(QStringLiteral("Tworzslowniksegregatorow2")), &QAction::triggered, this,
            &TFormMainForm::wrzsowniksegregatorwiteczeknapodstawiedokumnetwzdanejgrupy1Click);
    connect(menus.popupActions, &QMenu::aboutToShow, this, &TFormMainForm::PopupMenuAkcjePopup);
}

// A result with no flag set changes nothing on screen. refreshList wins over showList, and
// selectId is then not used; the tree is rebuilt independently of both, after the list.
void TFormMainForm::applyCommandResult(const CommandResult& result)
{
    if (result.refreshList)
        OdswiezListe(false, QString());
    else if (result.showList)
        PokazListe(result.selectId);
    if (result.rebuildTree)
        OdswiezDrzewo();
}

void TFormMainForm::SpeedButtonDodajFormClick()
{
    applyCommandResult(m_commands->Add(m_editing->editor()));
}

void TFormMainForm::EdycjaDokumentu()
{
    const DA_Item* doc = selectedDocument();
    // Unlike copying, editing is also passed on with nothing selected: the command then gets a
    // null id, and its result is applied as usual.
    applyCommandResult(m_commands->Edit(doc ? doc->id() : QString(), m_editing->editor()));
}

void TFormMainForm::Utwrzkopibezzacznikw1Click()
{
    if (const DA_Item* doc = selectedDocument())
        applyCommandResult(m_commands->CopyWithoutAttachments(doc->id()));
}

void TFormMainForm::SpeedButtonUsunClick()
{
    // The ids are collected before the deletion, and the result is kept in a variable because two
    // steps need it: first the list is brought up to date, then the undo is offered for
    // result.trashOperation. offerUndo is called whatever the command did, so it also receives the
    // value of a deletion that changed nothing.
    const CommandResult result = m_commands->Delete(selectedIds());
    applyCommandResult(result);
    offerUndo(result.trashOperation);
}

void TFormMainForm::grupy15Click(int groupCode)
{
    applyCommandResult(m_commands->MoveToGroup(selectedIds(), groupCode));
}

void TFormMainForm::Zmiensegregator(const QString& binder, const QString& folder)
{
    applyCommandResult(m_commands->MoveToBinder(selectedIds(), binder, folder));
}

void TFormMainForm::Nrdokumentu1Click(int code)
{
    const DA_Item* doc = selectedDocument();
    if (!doc)
        return;
    const QString text = m_commands->ClipboardText(doc->id(), code);
    // Null and empty differ here: a null text leaves the clipboard as it was, while an empty but
    // non-null one replaces its contents.
    if (!text.isNull())
        QApplication::clipboard()->setText(text);
}

void TFormMainForm::PopupMenuAkcjePopup()
{
    const MainMenus& menus = *m_menus;
    const bool selected = selectedDocument() != nullptr;
    // One flag switches the whole menu. For a customs group popCopyCustoms is shown and the
    // general copy, group move and binder submenus are hidden; for other groups it is the reverse.
    const bool general = !m_commands->customsGroup();
    // Both copy submenus are set, although only one of them will be visible, so the result does
    // not depend on the kind of group.
    for (QMenu* copy : {menus.popCopyCustoms, menus.popCopyGeneral})
        for (QAction* a : copy->actions())
            a->setEnabled(selected);
    menus.popCopy->setEnabled(selected);
    menus.popCopyCustoms->menuAction()->setVisible(!general);
    menus.popCopyGeneral->menuAction()->setVisible(general);
    // These entries take over the state of the matching tool buttons instead of repeating their
    // rules, so pop-up and buttons cannot disagree when the menu opens.
    menus.popEdit->setEnabled(m_tools->editButton()->isEnabled());
    menus.popAdd->setEnabled(m_tools->addButton()->isEnabled());
    menus.popDelete->setEnabled(m_tools->deleteButton()->isEnabled());
    m_gate.enableIf(menus.popAddAttachment, m_attachments->addButton()->isEnabled());
    menus.popMoveGroup->menuAction()->setVisible(general);
    menus.popMoveGroup->menuAction()->setEnabled(general);
    menus.popBinders->menuAction()->setVisible(general);
    menus.popMoveBinder->menuAction()->setVisible(general);
    // The move targets are asked for at every opening, so they match the groups and binders of
    // that moment. The chosen target comes back through the callback, and the selection is read
    // only then.
    EditingDialogs::fillGroupMenu(menus.popMoveGroup, m_commands->GroupMoveEntries(),
                                  [this](int code) { grupy15Click(code); });
    EditingDialogs::fillBinderMenu(menus.popMoveBinder, m_commands->BinderMoveEntries(),
                                   [this](const QString& b, const QString& f) { Zmiensegregator(b, f); });
}

void TFormMainForm::wrzsowniksegregatorwiteczeknapodstawiedokumnetwzdanejgrupy1Click()
{
    applyCommandResult(m_commands->BuildBindersFromGroup());
}

void TFormMainForm::Utwrzsowniksegre1Click()
{
    applyCommandResult(m_commands->UpdateBindersFromList());
}

void TFormMainForm::SpeedButtonSegregatoryEdytujClick()
{
    // The manager starts from the binder that belongs to the tree's current choice. Its return
    // value is not used: AfterBinderManager is asked in each case and decides what has to be
    // redrawn.
    m_editing->runBinderManager(m_commands->BinderIdForTreeChoice());
    applyCommandResult(m_commands->AfterBinderManager());
}

void TFormMainForm::SpeedButton5Click()
{
    m_editing->runSettings(SettingsPage::Groups);
    // The selector is refilled without asking how the settings were closed;
    // Ustawieniaprogramu1Click does so only when runSettings returns true.
    fillGroupSelector();
}

void TFormMainForm::Ustawieniaprogramu1Click()
{
    // Renamed or hidden groups show in the selector at once, as after the gear button.
    if (m_editing->runSettings(SettingsPage::General)) {
        fillGroupSelector();
        m_inbox->start();   // the inbox folders may have changed
    }
}
