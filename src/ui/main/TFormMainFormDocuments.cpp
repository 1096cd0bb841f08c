// The main window's document commands: the window collects the selection, runs the
// command and shows what the result asks for.
#include "ui/main/TFormMainForm.h"
#include "app/DocumentCommands.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/EditingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

void TFormMainForm::wireDocumentCommands()
{
    m_commands = std::make_unique<DocumentCommands>(m_baza, m_state);
    m_editing = new EditingDialogs(m_state, m_baza, this);

    // Commands that follow the selection keep their rule's state; the others are always on.
    auto take = [this](QObject* control, bool followsSelection = false) {
        m_unbuilt.remove(control);
        enableIf(control, followsSelection ? control->property("ruleEnabled").toBool() : true);
    };
    auto action = [this](const char* name) { return menuBar()->findChild<QAction*>(QLatin1String(name)); };

    QAction* addEntry = action("Dodajnowy1");
    take(addEntry);
    connect(addEntry, &QAction::triggered, this, &TFormMainForm::SpeedButtonDodajFormClick);
    take(m_btnAdd);
    take(m_btnManageBinders);
    for (QObject* c : std::initializer_list<QObject*>{m_btnEdit, m_btnDelete, m_actEdit, m_actCopy, m_actDelete})
        take(c, true);
    connect(m_btnAdd, &QToolButton::clicked, this, &TFormMainForm::SpeedButtonDodajFormClick);
    connect(m_btnEdit, &QToolButton::clicked, this, &TFormMainForm::EdycjaDokumentu);
    connect(m_actEdit, &QAction::triggered, this, &TFormMainForm::EdycjaDokumentu);
    connect(m_actCopy, &QAction::triggered, this, &TFormMainForm::Utwrzkopibezzacznikw1Click);
    connect(m_btnDelete, &QToolButton::clicked, this, &TFormMainForm::SpeedButtonUsunClick);
    connect(m_actDelete, &QAction::triggered, this, &TFormMainForm::SpeedButtonUsunClick);
    connect(m_btnManageBinders, &QPushButton::clicked, this, &TFormMainForm::SpeedButtonSegregatoryEdytujClick);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { EdycjaDokumentu(); });

    QAction* update = action("Utwrzsowniksegre1");
    take(update);
    connect(update, &QAction::triggered, this, &TFormMainForm::Utwrzsowniksegre1Click);
    QAction* settings = action("Ustawieniaprogramu1");
    take(settings);
    connect(settings, &QAction::triggered, this, [this] { m_editing->runSettings(1); });
    if (auto* button = findChild<QToolButton*>(QStringLiteral("SpeedButton5"))) {
        take(button);
        connect(button, &QToolButton::clicked, this, &TFormMainForm::SpeedButton5Click);
    }

    // The document pop-up menu, entries in their fixed order.
    for (QAction* a : m_popupActions->actions())
        m_unbuilt.remove(a);
    m_popupActions->clear();
    auto popupEntry = [this](const QString& text, const char* name) {
        QAction* a = m_popupActions->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_popAdd = popupEntry(QStringLiteral("Dodaj nowy"), "Dodajnowy2");
    connect(m_popAdd, &QAction::triggered, this, &TFormMainForm::SpeedButtonDodajFormClick);
    m_popEdit = popupEntry(QStringLiteral("Edytuj"), "Edytuj2");
    connect(m_popEdit, &QAction::triggered, this, &TFormMainForm::EdycjaDokumentu);
    m_popCopy = popupEntry(QStringLiteral("Utwórz kopię (bez załączników)"), "Utwrzkopibezzacznikw2");
    connect(m_popCopy, &QAction::triggered, this, &TFormMainForm::Utwrzkopibezzacznikw1Click);
    m_popDelete = popupEntry(QStringLiteral("Usuń"), "Usun2");
    connect(m_popDelete, &QAction::triggered, this, &TFormMainForm::SpeedButtonUsunClick);
    m_popAddAttachment = popupEntry(QStringLiteral("Dodaj załącznik"), "Dodajzalacznik2");
    markUnbuilt(m_popAddAttachment);
    m_popupActions->addSeparator();

    auto copyMenu = [this](const char* name, std::initializer_list<std::pair<const char*, int>> entries) {
        QMenu* menu = m_popupActions->addMenu(QStringLiteral("Kopiuj"));
        menu->setObjectName(QLatin1String(name));
        for (const auto& [text, tag] : entries) {
            QAction* a = menu->addAction(QString::fromUtf8(text));
            a->setData(tag);
            const int code = tag;
            connect(a, &QAction::triggered, this, [this, code] { Nrdokumentu1Click(code); });
        }
        return menu;
    };
    m_popCopyCustoms = copyMenu("KopiujCelne", {{"Numer własny", 1}, {"Nr dokumentu", 2}});
    m_popCopyGeneral = copyMenu("KopiujOgolne", {{"Nazwa dokumentu", 1001}, {"Numer dokumentu", 1000}});
    m_popMoveGroup = m_popupActions->addMenu(QStringLiteral("Przenieś do grupy"));
    m_popMoveGroup->setObjectName(QStringLiteral("grupy1"));
    m_popMoveBinder = m_popupActions->addMenu(QStringLiteral("Przenieś do segregatora/teczki"));
    m_popMoveBinder->setObjectName(QStringLiteral("Przeniesdosegregatora1"));
    m_popBinders = m_popupActions->addMenu(QStringLiteral("Segregatory"));
    m_popBinders->setObjectName(QStringLiteral("Segregatory2"));
    QAction* build = m_popBinders->addAction(
        QStringLiteral("Twórz słownik segregatorów i teczek na podstawie dokumentów z danej grupy"));
    connect(build, &QAction::triggered, this,
            &TFormMainForm::wrzsowniksegregatorwiteczeknapodstawiedokumnetwzdanejgrupy1Click);
    connect(m_popupActions, &QMenu::aboutToShow, this, &TFormMainForm::PopupMenuAkcjePopup);
}

QStringList TFormMainForm::selectedIds() const
{
    QStringList ids;
    for (int row : selectedRows())
        if (row < m_baza.items.size())
            ids << m_baza.items.displayed(row).id();
    return ids;
}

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
    applyCommandResult(m_commands->Edit(doc ? doc->id() : QString(), m_editing->editor()));
}

void TFormMainForm::Utwrzkopibezzacznikw1Click()
{
    if (const DA_Item* doc = selectedDocument())
        applyCommandResult(m_commands->CopyWithoutAttachments(doc->id()));
}

void TFormMainForm::SpeedButtonUsunClick()
{
    applyCommandResult(m_commands->Delete(selectedIds()));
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
    if (!text.isNull())
        QApplication::clipboard()->setText(text);
}

void TFormMainForm::PopupMenuAkcjePopup()
{
    const bool selected = selectedDocument() != nullptr;
    const bool general = !m_commands->customsGroup();
    for (QMenu* copy : {m_popCopyCustoms, m_popCopyGeneral})
        for (QAction* a : copy->actions())
            a->setEnabled(selected);
    m_popCopy->setEnabled(selected);
    m_popCopyCustoms->menuAction()->setVisible(!general);
    m_popCopyGeneral->menuAction()->setVisible(general);
    m_popEdit->setEnabled(m_btnEdit->isEnabled());
    m_popAdd->setEnabled(m_btnAdd->isEnabled());
    m_popDelete->setEnabled(m_btnDelete->isEnabled());
    enableIf(m_popAddAttachment, m_attAdd && m_attAdd->isEnabled());
    m_popMoveGroup->menuAction()->setVisible(general);
    m_popMoveGroup->menuAction()->setEnabled(general);
    m_popBinders->menuAction()->setVisible(general);
    m_popMoveBinder->menuAction()->setVisible(general);
    EditingDialogs::fillGroupMenu(m_popMoveGroup, m_commands->GroupMoveEntries(),
                                  [this](int code) { grupy15Click(code); });
    EditingDialogs::fillBinderMenu(m_popMoveBinder, m_commands->BinderMoveEntries(),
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
    m_editing->runBinderManager(m_commands->BinderIdForTreeChoice());
    applyCommandResult(m_commands->AfterBinderManager());
}

void TFormMainForm::SpeedButton5Click()
{
    m_editing->runSettings(3);
    fillGroupSelector();
}
