/*
 * Shows the store's category entries as a tree and reports the chosen one through entryChosen.
 * Both refill and rebuild clear the tree and let fill create the nodes again, but rebuild first
 * works the entries out anew from the store's values and the binders. While either runs,
 * m_suppressed holds entryChosen back, so that building the tree doesn't narrow the list. Nodes
 * carry copies of their entry's data, and currentChanged reads its answer from those.
 */
#include "ui/main/CategoryTreePanel.h"

#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Data kept on each tree node: copies of its entry, so the node outlives the entry list.
enum TreeRole { KindRole = Qt::UserRole, ValueRole, NameRole, ParentNameRole };

} // namespace

CategoryTreePanel::CategoryTreePanel(DA_Baza& baza, ProgramState& state, QWidget* parent)
    : QWidget(parent), m_baza(baza), m_state(state)
{
    setObjectName(QStringLiteral("PanelKategorie"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeViewKat"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(false);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { currentChanged(current); });

    m_refresh = new QPushButton(QStringLiteral("Odśwież"), this);
    m_refresh->setObjectName(QStringLiteral("SpeedButtonOdswiez"));
    // Goes through rebuild rather than refill, so new operations, procedures and binders show up
    // as entries.
    connect(m_refresh, &QPushButton::clicked, this, &CategoryTreePanel::rebuild);
    m_binders = new QPushButton(QStringLiteral("Zarządzaj ..."), this);
    m_binders->setObjectName(QStringLiteral("SpeedButtonSegregatoryEdytuj"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_binders);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
}

void CategoryTreePanel::refill()
{
    m_suppressed = true;
    m_tree->clear();
    fill(QString());
    m_suppressed = false;
}

void CategoryTreePanel::rebuild()
{
    // Read before clear() deletes the nodes. It is the heading of the current entry that is
    // remembered, not the entry: with B current under heading A, A is looked for and its first
    // entry ends up current. A current top-level node gives an empty name, and nothing is chosen
    // again.
    QString remembered;
    if (QTreeWidgetItem* current = m_tree->currentItem())
        remembered = current->data(0, ParentNameRole).toString();
    m_suppressed = true;
    m_tree->clear();
    m_baza.categories.rebuild(m_baza.currentType(), m_baza.items.operations, m_baza.items.procedures, m_state.binders);
    fill(remembered);
    m_suppressed = false;
}

void CategoryTreePanel::fill(const QString& wanted)
{
    QTreeWidgetItem* noted = nullptr;
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leafIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Calls itself for the children of each entry, depth first; parent id 0 stands for the top
    // level.
    std::function<void(int, QTreeWidgetItem*, const QString&)> add = [&](int parentId, QTreeWidgetItem* parentNode,
                                                                         const QString& parentName) {
        for (const DA_Kategory* e : m_baza.categories.children(parentId)) {
            // Trimmed for display only. The roles keep the caption as stored, so the comparison
            // with wanted matches even when it has spaces around it.
            const QString name = e->caption.trimmed();
            auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(m_tree);
            node->setText(0, name);
            node->setData(0, KindRole, int(e->kind));
            node->setData(0, ValueRole, e->value);
            node->setData(0, NameRole, e->caption);
            node->setData(0, ParentNameRole, parentName);
            node->setIcon(0, e->level == 1 ? folderIcon : leafIcon);
            // This pointer holds until the next clear(), which deletes the node; the next fill
            // sets it again.
            const_cast<DA_Kategory*>(e)->node = node;
            // If several entries have the wanted caption, the last one visited wins.
            if (!wanted.isEmpty() && e->caption == wanted)
                noted = node;
            add(e->id, node, e->caption);
        }
    };
    // Painting is held off so that the tree is drawn once, complete and expanded.
    m_tree->setUpdatesEnabled(false);
    add(0, nullptr, QString());
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    if (noted) {
        // Runs currentChanged at once, which may move on from a heading to its first entry. That
        // is why the next line scrolls to the current item and not to noted.
        m_tree->setCurrentItem(noted);
        m_tree->scrollToItem(m_tree->currentItem());
    }
}

void CategoryTreePanel::currentChanged(QTreeWidgetItem* current)
{
    // Clearing the tree can leave no current item.
    if (!current)
        return;
    // A heading with entries under it stands for its first entry.
    if (!current->parent() && current->childCount() > 0) {
        // Calls this method again for the child, and that call does the reporting. It comes before
        // the m_suppressed test so that a heading gives way to its first entry during a rebuild
        // too.
        m_tree->setCurrentItem(current->child(0));
        return;
    }
    if (m_suppressed)
        return;
    Q_EMIT entryChosen(FilterKind(current->data(0, KindRole).toInt()), current->data(0, ValueRole).toString(),
                       current->data(0, ParentNameRole).toString());
}
