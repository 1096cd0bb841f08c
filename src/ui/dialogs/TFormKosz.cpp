/*
 * Lists the deleted entries of the store and lets the user restore them, purge them or empty the
 * whole trash. Each action works through a short-lived ArchiveTrash on the shared store and, once
 * carried out, calls fill(), which reads the trash again and rebuilds the rows. A row keeps its
 * entry id in the first column's user data, and selectedItems() turns the selection back into ids.
 * The id of the last restored document stays in m_restored for the caller to read.
 */
#include "ui/dialogs/TFormKosz.h"

#include "app/ArchiveTrash.h"
#include "base/UserDialogs.h"
#include "db/DocumentStore.h"
#include "lang/MessageText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString kindText(TrashKind kind)
{
    switch (kind) {
    case TrashKind::Document:
        return QStringLiteral("Dokument");
    case TrashKind::Attachment:
        return QStringLiteral("Załącznik");
    case TrashKind::File:
        return QStringLiteral("Plik");
    }
    return {};
}

// Brackets appear only when both parts exist: "Umowa" with "12/3" gives "Umowa [12/3]", while a
// lone number gives just "12/3".
QString documentText(const TrashTable::Entry& e)
{
    if (e.number.isEmpty() || e.name.isEmpty())
        return e.name + e.number;
    return e.name + QStringLiteral(" [") + e.number + QChar(']');
}

} // namespace

TFormKosz::TFormKosz(DA_Baza& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("FormKosz"));
    setWindowTitle(QStringLiteral("Kosz"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListaKosz"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("Co"), QStringLiteral("Grupa"), QStringLiteral("Dokument"),
                             QStringLiteral("Załącznik / plik"), QStringLiteral("Usunięto")});
    m_list->setAccessibleName(QStringLiteral("Usunięte elementy"));
    m_list->setColumnWidth(0, 90);
    m_list->setColumnWidth(1, 130);
    m_list->setColumnWidth(2, 240);
    m_list->setColumnWidth(3, 160);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LabelKosz"));

    m_restore = new QPushButton(QStringLiteral("Przywróć"), this);
    m_restore->setObjectName(QStringLiteral("ButtonPrzywroc"));
    m_purge = new QPushButton(QStringLiteral("Usuń trwale"), this);
    m_purge->setObjectName(QStringLiteral("ButtonUsunTrwale"));
    m_empty = new QPushButton(QStringLiteral("Opróżnij kosz"), this);
    m_empty->setObjectName(QStringLiteral("ButtonOproznij"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("ButtonZamknij"));
    // Without this, Enter in the dialog could press one of these buttons, including those that
    // delete for good.
    for (QPushButton* b : {m_restore, m_purge, m_empty, close})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_purge);
    buttons->addStretch();
    buttons->addWidget(m_empty);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(m_restore, &QPushButton::clicked, this, &TFormKosz::restoreSelected);
    connect(m_purge, &QPushButton::clicked, this, &TFormKosz::purgeSelected);
    connect(m_empty, &QPushButton::clicked, this, &TFormKosz::emptyTrash);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFormKosz::updateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TFormKosz::restoreSelected);
    fill();
}

void TFormKosz::fill()
{
    m_list->clear();
    QString why;
    const QList<TrashTable::Entry> items = ArchiveTrash(m_store).items(&why);
    for (const TrashTable::Entry& e : items) {
        const DA_Grupa* group = m_store.groups.byCode(e.group);
        // Passing the list as parent appends the row and gives the list ownership of it. A group
        // code that is no longer known is shown as its number.
        auto* row = new QTreeWidgetItem(m_list, {kindText(e.kind), group ? GroupList::displayName(*group) : QString::number(e.group),
                                                 documentText(e), e.fileLabel,
                                                 e.deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
        row->setData(0, Qt::UserRole, e.id);
    }
    if (!items.isEmpty()) {
        for (int c = 0; c < m_list->columnCount(); ++c)
            m_list->resizeColumnToContents(c);
        m_list->setCurrentItem(m_list->topLevelItem(0));   // the newest: Przywróć at once
    }
    m_summary->setText(items.isEmpty() ? QStringLiteral("Kosz jest pusty.")
                                       : QStringLiteral("Elementy w koszu: %1").arg(items.size()));
    if (!why.isEmpty())
        UserDialogs::current().showMessage(kom("Nie można odczytać kosza.") + QStringLiteral("\n\n") + why);
    // Called explicitly because an empty list may bring no selection change, and the buttons must
    // still be switched off.
    updateButtons();
}

QList<qint64> TFormKosz::selectedItems() const
{
    QList<qint64> ids;
    for (QTreeWidgetItem* row : m_list->selectedItems())
        ids << row->data(0, Qt::UserRole).toLongLong();
    // The selection comes in no promised order; rows 9, 4 and 7 are handled as 4, 7, 9.
    std::sort(ids.begin(), ids.end());   // oldest first: each goes back to its place
    return ids;
}

void TFormKosz::updateButtons()
{
    const bool any = !m_list->selectedItems().isEmpty();
    m_restore->setEnabled(any);
    m_purge->setEnabled(any);
    // Emptying depends on there being rows at all, not on the selection.
    m_empty->setEnabled(m_list->topLevelItemCount() > 0);
}

// Works through the ids one by one. Declining the question skips only that entry, while a failure
// with an error text stops the rest.
void TFormKosz::restoreSelected()
{
    ArchiveTrash trash(m_store);
    for (qint64 id : selectedItems()) {
        ArchiveTrash::Restored r = trash.restore(id);
        if (!r.ok && r.needsFirst) {
            if (UserDialogs::current().ask(r.error + QStringLiteral("\n") + kom("Czy przywrócić go najpierw?"), kom("Pytanie")) !=
                UserDialogs::Yes)
                continue;
            // A file may need its document and then its attachment: each first, in turn.
            for (int step = 0; step < 3 && !r.ok && r.needsFirst; ++step) {
                // Suppose file 4 first names document 12: 12 is restored and 4 tried again. If it
                // now names attachment 8, the second round restores 8 and the next try of 4 can
                // succeed. The step limit keeps a chain that never resolves from looping for ever.
                const ArchiveTrash::Restored first = trash.restore(r.needsFirst);
                if (!first.ok) {
                    // The failure of the needed entry replaces the original one, so its error is
                    // what the user sees below.
                    r = first;
                    break;
                }
                r = trash.restore(id);
            }
        }
        if (r.ok) {
            // Each success overwrites the previous one, so after several restores only the last
            // document is remembered.
            m_restored = r.documentId;
        } else if (!r.error.isEmpty()) {
            UserDialogs::current().showMessage(r.error);
            break;
        }
    }
    // Also reached after a break, since earlier entries may already have left the trash.
    fill();
}

void TFormKosz::purgeSelected()
{
    // The ids are taken before the question, so exactly the entries selected at the click are
    // purged.
    const QList<qint64> ids = selectedItems();
    if (ids.isEmpty() ||
        UserDialogs::current().ask(kom("Czy trwale usunąć zaznaczone elementy kosza? Ich plików nie będzie można odzyskać."),
                                   kom("Pytanie")) != UserDialogs::Yes)
        return;
    ArchiveTrash trash(m_store);
    for (qint64 id : ids)
        trash.purge(id);
    fill();
}

void TFormKosz::emptyTrash()
{
    // The row count is tested first, so an empty list asks nothing.
    if (m_list->topLevelItemCount() == 0 ||
        UserDialogs::current().ask(kom("Czy opróżnić kosz? Usuniętych elementów i ich plików nie będzie można odzyskać."),
                                   kom("Pytanie")) != UserDialogs::Yes)
        return;
    ArchiveTrash(m_store).empty();
    fill();
}
