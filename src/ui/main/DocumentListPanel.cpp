/*
 * Shows the document list and keeps its header in step with the store's column list, which holds
 * the order, widths and captions. Header section i always stands for column i: a drag is turned
 * into a new order of the column list, and the header itself is put back. m_syncingHeader marks
 * the panel's own changes to the header so that its signal handlers don't take them for the
 * user's. Sorting is done by the store; the panel passes on the click and emits sortChanged with
 * the document that was selected.
 */
#include "ui/main/DocumentListPanel.h"
#include "ui/main/StartupTiming.h"

#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/Columns.h"
#include "ui/main/DocumentListModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

DocumentListPanel::DocumentListPanel(DA_Baza& baza, ProgramState& state, QMenu* columnMenu, QWidget* parent)
    : QWidget(parent), m_baza(baza), m_state(state), m_columnMenu(columnMenu)
{
    setObjectName(QStringLiteral("PanelListaDokumentow"));
    m_model = new DocumentListModel(m_baza, this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListViewItems"));
    // Has to come before the selection signals are connected below, since setModel gives the view
    // a new selection model.
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = m_list->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, this, &DocumentListPanel::columnClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this, &DocumentListPanel::columnMenuAt);
    connect(header, &QHeaderView::sectionMoved, this, &DocumentListPanel::columnDragged);
    // Hiding a section reports size 0, which must not replace the stored width. The new width
    // stays in memory until the next saveColumns.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_syncingHeader && size > 0 && logical < m_baza.columns.size())
            m_baza.columns[logical].width = size;
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DocumentListPanel::selectionChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &DocumentListPanel::activated);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so the viewport does the mapping; the list
    // itself would be off by the header's height.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Q_EMIT contextMenuAt(m_list->viewport()->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void DocumentListPanel::reload()
{
    const bool firstBuild = !m_columnsBuilt;
    // The reset drops the selection; selectDocument can bring it back by id.
    m_model->reload();
    m_columnsBuilt = true;
    applyColumnWidths();
    // Later reloads leave the layout file alone; toggling or dragging a column saves by itself.
    if (firstBuild)
        saveColumns();
    applySortMarks();
}

bool DocumentListPanel::selectDocument(const QString& id)
{
    // An empty id or one not in the list leaves the present selection as it was.
    const int row = id.isEmpty() ? -1 : m_baza.items.rowOf(id);
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row, 0);
    // Replaces the whole selection with this one row and makes it current, so keyboard movement
    // goes on from here.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    return true;
}

void DocumentListPanel::applyColumnWidths()
{
    QHeaderView* header = m_list->horizontalHeader();
    // Without this the resizes below would come back through sectionResized as if the user had
    // made them.
    m_syncingHeader = true;
    for (int i = 0; i < m_baza.columns.size(); ++i) {
        const int width = m_baza.columns.at(i).width;
        // Width 0 is how a hidden column is stored.
        header->setSectionHidden(i, width <= 0);
        if (width > 0)
            header->resizeSection(i, width);
    }
    m_syncingHeader = false;
}

void DocumentListPanel::applySortMarks()
{
    const GroupType type = m_baza.currentType();
    const int code = m_baza.sortColumn(type);
    // Stays -1 when the sort column isn't in the list, and the header then shows no mark.
    int section = -1;
    for (int i = 0; i < m_baza.columns.size(); ++i)
        if (m_baza.columns.at(i).code == code)
            section = i;
    m_list->horizontalHeader()->setSortIndicator(section, m_baza.sortAscending(type) ? Qt::AscendingOrder
                                                                                      : Qt::DescendingOrder);
}

void DocumentListPanel::columnClicked(int section)
{
    const int code = m_model->codeAt(section);
    // The running number has code -1 and an unknown section 0; neither can be sorted by.
    if (code <= 0) {
        applySortMarks();   // the header moved its own mark; put ours back
        return;
    }
    const qint64 started = StartupTiming::now();
    // The id is taken before the sort, because afterwards the same row number may hold another
    // document.
    const DA_Item* selected = selectedDocument();
    const QString id = selected ? selected->id() : QString();
    m_baza.ColumnClick(code);
    Q_EMIT sortChanged(id);
    if (StartupTiming::enabled()) {
        // repaint() draws at once, so the measured time includes the painting; update() would only
        // queue it.
        m_list->viewport()->repaint();
        StartupTiming::markDuration("re-sort of the list, painted", started);
    }
}

void DocumentListPanel::columnMenuAt(const QPoint& pos)
{
    // The menu is filled anew each time it opens, since captions, widths and order may have
    // changed. Clearing it also deletes the actions it owns, along with their connections.
    m_columnMenu->clear();
    for (int i = 0; i < m_baza.columns.size(); ++i) {
        QAction* a = m_columnMenu->addAction(m_baza.columns.at(i).caption);
        a->setCheckable(true);
        a->setChecked(m_baza.columns.at(i).width > 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { toggleColumn(i); });
    }
    m_columnMenu->popup(m_list->horizontalHeader()->mapToGlobal(pos));
}

void DocumentListPanel::toggleColumn(int section)
{
    if (section < 0 || section >= m_baza.columns.size())
        return;
    DA_Column& column = m_baza.columns[section];
    // Hiding forgets the width: a column dragged to 150 goes to 0, and comes back at the default
    // for its code, not at 150.
    column.width = column.width > 0 ? 0 : Columns::defaultWidth(column.code);
    applyColumnWidths();
    saveColumns();
}

void DocumentListPanel::columnDragged(int, int oldVisual, int newVisual)
{
    // The moveSection call below sends sectionMoved again, and this stops that second round.
    if (m_syncingHeader)
        return;
    QHeaderView* header = m_list->horizontalHeader();
    // Reads the columns as the user now sees them. With A, B, C and A dragged to the end, the
    // visual order is B, C, A and so is the new list. Moving section 2 back to 0 then restores the
    // header's own order, and the model supplies B, C, A for sections 0, 1, 2.
    QList<DA_Column> reordered;
    for (int v = 0; v < header->count(); ++v)
        reordered << m_baza.columns.at(header->logicalIndex(v));
    // Keep the header's sections in model order; the column list takes the new order.
    m_syncingHeader = true;
    header->moveSection(newVisual, oldVisual);
    m_syncingHeader = false;
    m_baza.columns = reordered;
    m_model->columnsRearranged();
    // Widths and hidden states belong to columns, but the sections stayed in place, so both have
    // to be set again, as does the sort mark.
    applyColumnWidths();
    applySortMarks();
    saveColumns();
}

QList<int> DocumentListPanel::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order; sorted, the first entry is the topmost selected row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList DocumentListPanel::selectedIds() const
{
    QStringList ids;
    // The store may already have fewer documents than the view has rows until the model is
    // reloaded.
    for (int row : selectedRows())
        if (row < m_baza.items.size())
            ids << m_baza.items.displayed(row).id();
    return ids;
}

DA_Item* DocumentListPanel::selectedDocument()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() >= m_baza.items.size())
        return nullptr;
    // order maps a displayed row to its place in records. The pointer leads into the store itself,
    // so changes through it change the document, and it must not be kept once records are added or
    // removed.
    return &m_baza.items.records[m_baza.items.order.at(rows.first())];
}

void DocumentListPanel::saveColumns()
{
    // An empty column list is not written, so it can't replace a stored layout.
    if (!m_state.columnFile.isEmpty() && !m_baza.columns.isEmpty())
        m_baza.WriteColumnLayout(m_state.columnFile, m_baza.currentStoredType());
}

void DocumentListPanel::loadColumns()
{
    // Without a layout file the columns are completed from the defaults of the current group type.
    if (!m_state.columnFile.isEmpty())
        m_baza.ReadColumnLayout(m_state.columnFile, m_baza.currentStoredType());
    else
        Columns::completeWithDefaults(m_baza.columns, m_baza.currentType());
}
