/*
 * Builds the inbox window and keeps its table, preview and buttons in step, while the file actions
 * themselves leave as signals for the owner to carry out. The owner pushes a list in through
 * showRows, which rebuilds the table unless nothing changed. Each table item carries an index into
 * m_rows, and chosenRows uses it to turn the selection back into entries, so the table and m_rows
 * must be replaced together. A new selection, a rebuilt list or a change of the chosen document
 * ends in updateButtons, which works out every enabled state afresh.
 */
#include "ui/dialogs/TFormSkrzynka.h"

#include "attachments/AttachmentMerge.h"
#include "ui/dialogs/DialogKeys.h"
#include "ui/dialogs/FilePreviewPane.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them, "Usuń" included.
    b->setAutoDefault(false);
    return b;
}

// A settling file without a reason gets a general text, while a refused one shows its reason as it
// is, even when empty.
QString stateText(const InboxEntry& e)
{
    switch (e.state) {
    case InboxState::Ready:
        return QStringLiteral("gotowy");
    case InboxState::Settling:
        return e.reason.isEmpty() ? QStringLiteral("jeszcze zapisywany") : e.reason;
    case InboxState::Refused:
        return e.reason;
    }
    return {};
}

} // namespace

TFormSkrzynka::TFormSkrzynka(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSkrzynka"));
    setWindowTitle(QStringLiteral("Skrzynka"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListaSkrzynki"));
    m_list->setAccessibleName(QStringLiteral("Pliki w skrzynce"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("Plik"), QStringLiteral("Rozmiar"), QStringLiteral("Czas"),
                             QStringLiteral("Stan"), QStringLiteral("Folder")});
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 220);
    m_list->setColumnWidth(1, 80);
    m_list->setColumnWidth(2, 130);
    m_list->setColumnWidth(3, 130);
    m_preview = new FilePreviewPane(this);
    m_preview->setObjectName(QStringLiteral("PodgladSkrzynki"));
    m_preview->setMinimumWidth(220);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_list);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LabelSkrzynka"));
    m_note->setWordWrap(true);
    m_newDocument = button(this, "ButtonNowyDokument", QStringLiteral("Nowy dokument"));
    m_attach = button(this, "ButtonDolacz", QStringLiteral("Dołącz do zaznaczonego dokumentu"));
    m_merge = button(this, "ButtonPolaczPDF", QStringLiteral("Połącz w jeden plik PDF"));
    m_delete = button(this, "ButtonUsun", QStringLiteral("Usuń"));
    auto* refresh = button(this, "ButtonOdswiez", QStringLiteral("Odśwież"));
    auto* close = button(this, "ButtonZamknij", QStringLiteral("Zamknij"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_newDocument, m_attach, m_merge, m_delete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    resize(960, 520);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFormSkrzynka::updateButtons);
    connect(m_newDocument, &QPushButton::clicked, this, &TFormSkrzynka::newDocumentAsked);
    connect(m_attach, &QPushButton::clicked, this, &TFormSkrzynka::attachAsked);
    connect(m_merge, &QPushButton::clicked, this, &TFormSkrzynka::mergeAsked);
    connect(m_delete, &QPushButton::clicked, this, &TFormSkrzynka::deleteAsked);
    connect(refresh, &QPushButton::clicked, this, &TFormSkrzynka::refreshAsked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double click bypasses the button, so it has to check the button's state itself; otherwise
    // a file still being written could start a document.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_newDocument->isEnabled())
            Q_EMIT newDocumentAsked();
    });
    DialogKeys::enterMovesOn(this, nullptr);
    // Nothing is selected yet, so this starts the window with its four file actions disabled.
    updateButtons();
}

namespace {

// Compares in order, so the same files in another order count as a change. Passing both end
// iterators makes lists of different length unequal instead of reading past the shorter one.
bool sameRows(const QList<TFormSkrzynka::Row>& a, const QList<TFormSkrzynka::Row>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.watch == y.watch && x.entry.path == y.entry.path && x.entry.size == y.entry.size &&
               x.entry.modified == y.entry.modified && x.entry.state == y.entry.state && x.entry.reason == y.entry.reason;
    });
}

} // namespace

void TFormSkrzynka::showRows(const QList<Row>& rows)
{
    // The scan repeats every few seconds: an unchanged list keeps its scroll position.
    if (sameRows(rows, m_rows) && m_list->topLevelItemCount() == rows.size())
        return;
    // The selection is remembered by path because indexes shift when files come or go. It must be
    // read before m_rows is replaced, since the old items still index the old list.
    QStringList chosen;
    for (const Row& r : chosenRows())
        chosen << r.entry.path;
    // Clearing and reselecting would otherwise run updateButtons repeatedly on a half-filled
    // table, reloading the preview; the single call at the end replaces those signals.
    const QSignalBlocker quiet(m_list);
    m_rows = rows;
    m_list->clear();
    const QLocale locale;
    for (int i = 0; i < rows.size(); ++i) {
        const InboxEntry& e = rows.at(i).entry;
        const QFileInfo info(e.path);
        auto* item = new QTreeWidgetItem(m_list, {info.fileName(), locale.formattedDataSize(e.size),
                                                  e.modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                  stateText(e), info.path()});
        // The index into m_rows, kept on the first column, is what chosenRows reads back.
        item->setData(0, Qt::UserRole, i);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Greying is only a visual cue: the row can still be selected, for example to delete a
        // refused file.
        if (e.state != InboxState::Ready)
            for (int c = 0; c < 5; ++c)
                item->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
        // A chosen file that has gone from the new list simply drops out of the selection.
        item->setSelected(chosen.contains(e.path));
    }
    updateButtons();
}

void TFormSkrzynka::showNote(const QString& note)
{
    m_note->setText(note);
}

// Walks the table from top to bottom, so the result follows the list's order and not the order in
// which the rows were clicked.
QList<TFormSkrzynka::Row> TFormSkrzynka::chosenRows() const
{
    QList<Row> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const int row = item->data(0, Qt::UserRole).toInt();
        if (item->isSelected() && row >= 0 && row < m_rows.size())
            out << m_rows.at(row);
    }
    return out;
}

void TFormSkrzynka::setDocumentChosen(bool chosen)
{
    // Kept in a member because later selection changes and list updates need it again to decide
    // about attaching.
    m_documentChosen = chosen;
    updateButtons();
}

void TFormSkrzynka::updateButtons()
{
    const QList<Row> rows = chosenRows();
    // Starts false for an empty selection, which would otherwise pass as "all ready" and enable
    // the actions with no file.
    bool allReady = !rows.isEmpty();
    int mergeable = 0;
    for (const Row& r : rows) {
        allReady = allReady && r.entry.state == InboxState::Ready;
        if (r.entry.state == InboxState::Ready && AttachmentMerge::CanMerge(r.entry.path))
            ++mergeable;
    }
    m_newDocument->setEnabled(allReady);
    m_attach->setEnabled(allReady && m_documentChosen);
    // Every chosen file must be mergeable, and there must be at least two. With three ready files
    // of which two can be merged, 2 differs from 3 and the button stays off; a single mergeable
    // file gives 1 == 1 but fails the second test.
    m_merge->setEnabled(allReady && mergeable == rows.size() && rows.size() >= 2);
    // Deleting needs no ready state, unlike the other actions, so refused and settling files can
    // be removed too.
    m_delete->setEnabled(!rows.isEmpty());
    // Only a single chosen file is previewed; with none or several the pane is given an empty
    // path.
    m_preview->setPath(rows.size() == 1 ? rows.first().entry.path : QString());
}
