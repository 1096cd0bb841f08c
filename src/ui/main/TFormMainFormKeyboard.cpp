// The main window without a mouse: the shortcuts of the everyday commands, shown beside
// their menu entries, and a Tab order that follows the layout.
#include "ui/main/TFormMainForm.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/CategoryTreePanel.h"
#include "ui/main/DocumentListPanel.h"
#include "ui/main/GroupStrip.h"
#include "ui/main/ListToolStrip.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

QString keyText(const QKeySequence& key)
{
    return key.toString(QKeySequence::NativeText);
}

// A key the entry's command answers to somewhere else (the list): shown, not bound.
void showKey(QAction* entry, const QString& key)
{
    entry->setText(entry->text() + QChar('\t') + key);
}

// Shown in a pop-up menu; bound only while that menu is open, so the window's own
// binding of the same key is never ambiguous.
void bindInPopup(QAction* entry, const QKeySequence& key)
{
    entry->setShortcut(key);
    entry->setShortcutContext(Qt::WidgetShortcut);
}

void addHint(QWidget* w, const QKeySequence& key)
{
    const QString base = w->toolTip().isEmpty() ? w->property("text").toString().remove(QChar('&')) : w->toolTip();
    w->setToolTip(base + QStringLiteral(" (") + keyText(key) + QChar(')'));
}

// Focusable controls inside w, in the order Tab reaches them now.
QList<QWidget*> tabStops(QWidget* w)
{
    QList<QWidget*> stops;
    if (w->focusPolicy() & Qt::TabFocus)
        stops << w;
    for (QWidget* next = w->nextInFocusChain(); next != w && w->isAncestorOf(next); next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            stops << next;
    return stops;
}

// The list claims keys without modifiers for itself (type-ahead search, Enter, Delete);
// the keys bound to commands must still reach their shortcuts.
class KeysForShortcuts : public QObject
{
public:
    KeysForShortcuts(QObject* parent, QList<QKeySequence> keys) : QObject(parent), m_keys(std::move(keys)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_keys.contains(QKeySequence(key->keyCombination())))
            return false;
        event->ignore();
        return true;
    }

private:
    QList<QKeySequence> m_keys;
};

} // namespace

void TFormMainForm::wireKeyboard()
{
    MainMenus& menus = *m_menus;
    QTableView* list = m_listPanel->view();

    const QKeySequence addKey(Qt::CTRL | Qt::Key_N);
    menus.add->setShortcut(addKey);
    bindInPopup(menus.popAdd, addKey);
    addHint(m_tools->addButton(), addKey);

    // Enter and Delete belong to the list: in the search box they keep their meaning.
    const QString enter = QStringLiteral("Enter");
    const QKeySequence deleteKey(Qt::Key_Delete);
    showKey(menus.edit, enter);
    showKey(menus.popEdit, enter);
    showKey(menus.remove, keyText(deleteKey));
    showKey(menus.popDelete, keyText(deleteKey));
    addHint(m_tools->editButton(), QKeySequence(Qt::Key_Return));
    addHint(m_tools->deleteButton(), deleteKey);
    auto* editOnList = new QAction(list);
    editOnList->setObjectName(QStringLiteral("KlawiszEdytuj"));
    editOnList->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    editOnList->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(editOnList);
    connect(editOnList, &QAction::triggered, this, [this] {
        if (m_menus->edit->isEnabled())
            EdycjaDokumentu();
    });
    auto* deleteOnList = new QAction(list);
    deleteOnList->setObjectName(QStringLiteral("KlawiszUsun"));
    deleteOnList->setShortcut(deleteKey);
    deleteOnList->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(deleteOnList);
    connect(deleteOnList, &QAction::triggered, this, [this] {
        if (m_menus->remove->isEnabled())
            SpeedButtonUsunClick();
    });

    // Window-wide keys of controls that have no menu entry of their own.
    auto windowKey = [this](const char* name, const QKeySequence& key, const std::function<void()>& run) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        addAction(a);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    const QKeySequence findKey(Qt::CTRL | Qt::Key_F);
    windowKey("KlawiszSzukaj", findKey, [this] {
        m_tools->search()->setFocus(Qt::ShortcutFocusReason);
        m_tools->search()->selectAll();
    });
    m_tools->search()->setPlaceholderText(m_tools->search()->placeholderText() + QStringLiteral(" (") +
                                          keyText(findKey) + QChar(')'));
    const QKeySequence refreshKey(Qt::Key_F5);
    windowKey("KlawiszOdswiez", refreshKey, [this] {
        if (!m_dm.isConnected() || m_state.loading)
            return;
        refreshKeepingSelection();
        OdswiezDrzewo();
    });
    addHint(m_treePanel->refreshButton(), refreshKey);
    list->installEventFilter(new KeysForShortcuts(list, {refreshKey, QKeySequence(Qt::Key_Return),
                                                         QKeySequence(Qt::Key_Enter), deleteKey,
                                                         QKeySequence(QKeySequence::Undo)}));
    const QKeySequence printKey(Qt::CTRL | Qt::Key_P);
    windowKey("KlawiszWydruk", printKey, [this] { m_tools->printButton()->click(); });
    addHint(m_tools->printButton(), printKey);
    const QKeySequence attachKey(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    windowKey("KlawiszDodajZalacznik", attachKey, [this] { m_attachments->addButton()->click(); });
    bindInPopup(menus.popAddAttachment, attachKey);
    addHint(m_attachments->addButton(), attachKey);

    // Tab follows the layout: groups, tree, list, attachments, then the list's buttons.
    QList<QWidget*> order;
    for (QWidget* part : std::initializer_list<QWidget*>{m_top, m_treePanel, m_listPanel, m_attachments, m_tools})
        order << tabStops(part);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}
