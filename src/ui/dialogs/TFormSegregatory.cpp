/*
 * Shows the binders as rows on the left and the fields of the selected one on the right, and keeps
 * both in step with the BinderList it was given. positionOn stores which binder to show; the next
 * show event then rebuilds the rows, selects one and loads its fields. A row carries its binder's
 * id, and the binder's place in the list is looked up again from that id when it is needed. Typing
 * in a field runs one shared handler that hands all fields to BinderRules together. Two flags mute
 * the handlers while code, not the user, changes the rows or the fields.
 */
#include "ui/dialogs/TFormSegregatory.h"
#include "ui/dialogs/DialogKeys.h"
#include "config/BinderRules.h"
#include "config/Binders.h"
#include "base/UserDialogs.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/GridLinesDelegate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column 0 of each row holds the binder's id under this role, so a row is matched to its binder
// without relying on row number or name.
constexpr int IdRole = Qt::UserRole + 1;

// The text goes into the markup as it is, so callers pass it through toHtmlEscaped first;
// otherwise a binder name with an angle bracket would be read as a tag.
QString centred(const QString& text)
{
    return QStringLiteral("<P align=\"center\">") + text + QStringLiteral("</P>");
}
} // namespace

// Keeps a reference to the binder list, which must therefore outlive the dialog. The rows stay
// empty until positionOn and a show event fill them.
TFormSegregatory::TFormSegregatory(BinderList& binders, QWidget* parent) : QDialog(parent), m_binders(binders)
{
    setObjectName(QStringLiteral("TFormSegregatory"));
    setWindowTitle(QStringLiteral("Edytor segregatorów"));

    auto* listTitle = new QLabel(QStringLiteral("<b>Segregatory</b>"), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListViewSegregatory"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Lokalizacja")});
    m_list->setColumnWidth(0, 170);
    m_list->setColumnWidth(1, 140);
    m_list->setRootIsDecorated(false);
    // With single selection selectedItems() holds at most one row, which is why the handlers take
    // first() and look no further.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMinimumWidth(330);
    m_list->header()->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // A view does not take ownership of its delegate, so the list is given as parent to have it
    // deleted along with the list.
    m_list->setItemDelegate(new GridLinesDelegate(m_list));
    m_add = new QPushButton(QStringLiteral("Dodaj"), this);
    m_add->setObjectName(QStringLiteral("ButtonDodaj"));
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_delete->setObjectName(QStringLiteral("ButtonUsun"));
    m_delete->setEnabled(false);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("AdvPanelSegregatorTitle"));
    m_title->setTextFormat(Qt::RichText);
    m_title->setFrameStyle(QFrame::StyledPanel);
    m_title->setMinimumHeight(28);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("AdvPanelDaneSegregatora"));
    m_name = new QLineEdit(m_panel);
    m_name->setObjectName(QStringLiteral("AdvEditSegregatorNazwa"));
    m_location = new QLineEdit(m_panel);
    m_location->setObjectName(QStringLiteral("AdvEditSegregatorLokalizacja"));
    m_notes = new QLineEdit(m_panel);
    m_notes->setObjectName(QStringLiteral("AdvEditSegregatorUwagi"));
    m_folders = new QPlainTextEdit(m_panel);
    m_folders->setObjectName(QStringLiteral("MemoTeczki"));
    m_folders->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nazwa segregatora"), m_name);
    fields->addRow(QStringLiteral("Lokalizacja"), m_location);
    fields->addRow(QStringLiteral("Uwagi"), m_notes);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(fields);
    panelLayout->addWidget(new QLabel(QStringLiteral("Teczki w segregatorze: (nazwy teczek w kolejnych wierszach)"), m_panel));
    panelLayout->addWidget(m_folders, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(listTitle);
    left->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    left->addLayout(buttons);
    // Also where the window manager gives the dialog no close box.
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("ButtonZamknij"));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    auto* right = new QVBoxLayout;
    right->addWidget(m_title);
    right->addWidget(m_panel, 1);
    // Takes up the free height when showSelected hides the panel, so the title stays at the top
    // and the close button at the bottom.
    right->addStretch();
    right->addLayout(closeRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(760, 460);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFormSegregatory::ListViewSegregatorySelectItem);
    connect(m_add, &QPushButton::clicked, this, &TFormSegregatory::ButtonDodajClick);
    connect(m_delete, &QPushButton::clicked, this, &TFormSegregatory::ButtonUsunClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // One handler serves all fields, because BinderRules::ApplyEdit takes the complete set of
    // values at each change.
    for (QLineEdit* e : {m_name, m_location, m_notes})
        connect(e, &QLineEdit::textChanged, this, &TFormSegregatory::AdvEditSegregatorNazwaChange);
    connect(m_folders, &QPlainTextEdit::textChanged, this, &TFormSegregatory::AdvEditSegregatorNazwaChange);
    DialogKeys::enterMovesOn(this);
}

// Takes effect at the next show event and only once. Shown again without a new call, the dialog
// keeps the rows it had, so call this before each opening that must reflect a changed list.
void TFormSegregatory::positionOn(const QString& binderId)
{
    m_positionId = binderId;
    m_positionPending = true;
}

void TFormSegregatory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TFormSegregatory::FormActivate()
{
    if (!m_positionPending)
        return;
    m_positionPending = false;
    fillList(m_positionId);
}

// Position in the binder list of the selected row's binder, or -1 with no selection. It is
// searched by id at each call, so it stays right after binders are added or removed.
int TFormSegregatory::selectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return -1;
    return BinderRules::IndexOfId(m_binders, selected.first()->data(0, IdRole).toString());
}

QString TFormSegregatory::selectedBinderId() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, IdRole).toString();
}

// Row 0 gets the lighter shade, row 1 the darker, and so on by position. It has to run again after
// a row goes: with row 1 of four deleted, the old row 2 becomes row 1 and must change shade.
void TFormSegregatory::colourRows()
{
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        const QColor colour = r % 2 ? QColor(255, 255, 225) : QColor(255, 255, 253);
        for (int c = 0; c < 2; ++c)
            m_list->topLevelItem(r)->setBackground(c, colour);
    }
}

// Rebuilds all rows from the binder list and selects the given binder, or the first row when the
// id is empty or not found. Selection signals are muted meanwhile, so the fields are loaded once,
// by the direct showSelected call at the end.
void TFormSegregatory::fillList(const QString& binderId)
{
    m_fillingList = true;
    m_list->clear();
    QTreeWidgetItem* wanted = nullptr;
    for (const Segregator& s : m_binders.items()) {
        auto* row = new QTreeWidgetItem(m_list, {s.name, s.address});
        row->setData(0, IdRole, s.id());
        if (!binderId.isEmpty() && s.id() == binderId)
            wanted = row;
    }
    colourRows();
    if (!wanted && m_list->topLevelItemCount() > 0)
        wanted = m_list->topLevelItem(0);
    if (wanted) {
        m_list->setCurrentItem(wanted);
        wanted->setSelected(true);
        m_list->scrollToItem(wanted, QAbstractItemView::EnsureVisible);
    }
    m_fillingList = false;
    showSelected();
    m_name->setFocus();
}

// Loads the selected binder into the fields, or hides them and shows a prompt when no binder is
// selected.
void TFormSegregatory::showSelected()
{
    const int index = selectedIndex();
    m_delete->setEnabled(index >= 0);
    if (index < 0) {
        m_panel->hide();
        m_title->setText(centred(GetText(QStringLiteral("KOM"), QStringLiteral("Wybierz segregator do podglądu.")).toHtmlEscaped()));
        return;
    }
    const Segregator& s = m_binders.items().at(index);
    m_panel->show();
    m_title->setText(centred(s.name.toHtmlEscaped()));
    // Without this flag the first setText would run the edit handler while the other fields still
    // hold the previous binder's values, and ApplyEdit would write those into the newly selected
    // binder.
    m_fillingFields = true;
    m_name->setText(s.name);
    m_notes->setText(s.notes);
    m_location->setText(s.address);
    m_folders->setPlainText(BinderRules::FoldersToText(s.folders()));
    m_fillingFields = false;
}

void TFormSegregatory::ListViewSegregatorySelectItem()
{
    if (m_fillingList)
        return;
    showSelected();
}

void TFormSegregatory::AdvEditSegregatorNazwaChange()
{
    if (m_fillingFields)
        return;
    const int index = selectedIndex();
    if (index < 0)
        return;
    BinderRules::ApplyEdit(m_binders, index, m_name->text(), m_location->text(), m_notes->text(),
                           m_folders->toPlainText());
    // The name is read back from the list instead of the field, so the title and the row show what
    // ApplyEdit stored.
    const QString name = m_binders.items().at(index).name;
    m_title->setText(centred(name.toHtmlEscaped()));
    m_list->selectedItems().first()->setText(0, name);
}

void TFormSegregatory::ButtonDodajClick()
{
    Segregator s;
    s.name = BinderRules::FreeName(m_binders, GetText(QStringLiteral("KOM"), QStringLiteral("Nowy segregator")));
    m_binders.items().append(s);
    m_binders.setChanged(true);
    // The list was given a copy of s; the new row is found and selected through the id that both
    // share.
    fillList(s.id());
}

// Asks first, and any answer but Yes leaves everything as it was. The binder is found by the row's
// id, so this must happen before the row is deleted.
void TFormSegregatory::ButtonUsunClick()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    const QString text = GetText(QStringLiteral("KOM"), QStringLiteral("Czy chcesz usunąć segregator: ") + row->text(0));
    if (UserDialogs::current().ask(text, GetText(QStringLiteral("KOM"), QStringLiteral("Pytanie"))) != UserDialogs::Yes)
        return;
    const int index = BinderRules::IndexOfId(m_binders, row->data(0, IdRole).toString());
    if (index >= 0)
        m_binders.items().removeAt(index);
    m_binders.setChanged(true);
    m_fillingList = true;
    delete row;
    // Deleting a row can make the view move on to a neighbour. Clearing both selection and current
    // item leaves no binder chosen, so showSelected hides the fields and disables the delete
    // button.
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    colourRows();
    m_fillingList = false;
    showSelected();
}
