/*
 * Shows a document's attachments and their files as a table, with a thumbnail strip and command
 * buttons beside it. showDocument() leads to fill(), which puts the attachments in order, rebuilds
 * the rows and keeps the document's id in m_shownId. Selecting a row runs updateButtons(), which
 * sets the buttons through the gate and refreshes the thumbnails. Rows refer to attachments by
 * position, so they are checked against the current document before use. Column widths belong to
 * the model, and the header is made to follow them.
 */
#include "ui/main/AttachmentPanel.h"
#include "ui/dialogs/FileChoice.h"

#include "app/AttachmentCommands.h"
#include "base/IniFile.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/Columns.h"
#include "ui/dialogs/ScanProvider.h"
#include "ui/main/CommandGate.h"
#include "ui/main/FilesListModel.h"
#include "ui/main/ThumbnailStrip.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* pushButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                        const QString& hint = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

AttachmentPanel::AttachmentPanel(DA_Baza& baza, ProgramState& state, CommandGate& gate, QMenu* columnMenu,
                                 QMenu* popup, QWidget* parent)
    : QWidget(parent), m_baza(baza), m_state(state), m_gate(gate), m_columnMenu(columnMenu), m_popup(popup)
{
    setObjectName(QStringLiteral("PanelDokumenty"));
    m_model = new FilesListModel(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("AdvPanelDokTitle"));
    m_title->setTextFormat(Qt::RichText);
    m_title->setAutoFillBackground(true);
    m_title->setMinimumHeight(24);

    m_files = new QTableView(this);
    m_files->setObjectName(QStringLiteral("ListViewPliki"));
    m_files->setModel(m_model);
    m_files->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setShowGrid(true);
    m_files->verticalHeader()->hide();
    m_files->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_files->verticalHeader()->setDefaultSectionSize(20);
    m_files->setWordWrap(false);
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(13);
    m_files->setFont(listFont);
    QHeaderView* fh = m_files->horizontalHeader();
    fh->setSectionsClickable(true);
    fh->setSortIndicatorShown(true);
    fh->setStretchLastSection(false);
    fh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fh, &QHeaderView::sectionClicked, this, &AttachmentPanel::columnClicked);
    connect(fh, &QHeaderView::customContextMenuRequested, this, &AttachmentPanel::columnMenuAt);
    // Keeps a width dragged by the user in the model; saveColumns() is what writes it to disk.
    // Changes made by applyColumnWidths() are left out through m_syncingHeader, and size 0 is
    // ignored because a stored width of 0 means a hidden column.
    connect(fh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_syncingHeader && size > 0 && logical < m_model->columns().size())
            m_model->columns()[logical].width = size;
    });
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AttachmentPanel::updateButtons);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is the viewport that maps
    // it to the screen.
    connect(m_files, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_files->viewport()->mapToGlobal(pos)); });
    applyColumnWidths();
    // Resizes of the table arrive in eventFilter(), which fits the last column to the new width.
    m_files->installEventFilter(this);

    m_thumbs = new ThumbnailStrip(this);
    connect(m_thumbs, &ThumbnailStrip::fileChosen, this, &AttachmentPanel::selectFileRow);
    // The row is selected first so that updateButtons() has set m_show for this very file. The
    // click then happens only if the command is available.
    connect(m_thumbs, &ThumbnailStrip::fileOpened, this, [this](int attachment, int file) {
        selectFileRow(attachment, file);
        if (m_show->isEnabled())
            m_show->click();
    });

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("PanelAction"));
    auto* caption = new QLabel(QStringLiteral("<b>Załączniki</b>"), m_actions);
    m_add = pushButton(m_actions, "ButtonDodaj", QString(), QStyle::SP_FileDialogNewFolder, QStringLiteral("Dodaj załącznik"));
    m_edit = pushButton(m_actions, "ButtonEdytuj", QString(), QStyle::SP_FileDialogDetailedView, QStringLiteral("Edytuj załącznik"));
    m_delete = pushButton(m_actions, "ButtonUsun", QString(), QStyle::SP_TrashIcon, QStringLiteral("Usuń załącznik"));
    m_mail = pushButton(m_actions, "ButtonMail", QStringLiteral("Wyślij pocztą e-mail"), QStyle::SP_ArrowForward);
    m_exportPdf = pushButton(m_actions, "ButtonExportPDF", QStringLiteral("Eksportuj jako PDF"), QStyle::SP_FileIcon);
    m_exportPdf->hide();

    m_fileActions = new QWidget(m_actions);
    m_fileActions->setObjectName(QStringLiteral("PanelPanelAkcjiZalacznik"));
    auto* fileCaption = new QLabel(QStringLiteral("<b>Pliki załącznika</b>"), m_fileActions);
    m_assign = pushButton(m_fileActions, "ButtonPrzypisz", QString(), QStyle::SP_DirOpenIcon, QStringLiteral("Wybierz plik z dysku"));
    m_scan = pushButton(m_fileActions, "ButtonSkanuj", QString(), QStyle::SP_DesktopIcon, QStringLiteral("Skanuj plik"));
    m_removeFile = pushButton(m_fileActions, "ButtonUsunPrzypisanie", QString(), QStyle::SP_DialogDiscardButton, QStringLiteral("Usuń"));
    m_show = pushButton(m_fileActions, "ButtonPokaz", QStringLiteral("Podgląd"), QStyle::SP_FileDialogContentsView);
    for (QPushButton* b : {m_add, m_edit, m_delete, m_mail, m_exportPdf, m_assign, m_scan, m_removeFile, m_show}) {
        // Image-only buttons: the hint is also their name for screen readers.
        b->setAccessibleName(b->text().isEmpty() ? b->toolTip() : b->text());
        // Each button starts as unbuilt for the gate; updateButtons() lifts that mark from the
        // scan button once a scan provider exists.
        m_gate.markUnbuilt(b);
    }
    m_files->setAccessibleName(QStringLiteral("Załączniki"));
    setAcceptDrops(true);
    // Drags over the table thus pass on to the panel, whose handlers apply the drop rule.
    m_files->setAcceptDrops(false);

    // One row for the file buttons keeps the column short enough for a 700-pixel window.
    auto* fileRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_assign, m_scan, m_removeFile, m_show})
        fileRow->addWidget(w);
    auto* fileLayout = new QVBoxLayout(m_fileActions);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(fileCaption);
    fileLayout->addLayout(fileRow);

    auto* attRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_edit, m_delete})
        attRow->addWidget(w);
    auto* actionLayout = new QVBoxLayout(m_actions);
    actionLayout->setContentsMargins(4, 0, 0, 0);
    actionLayout->addWidget(caption);
    actionLayout->addLayout(attRow);
    actionLayout->addWidget(m_mail);
    actionLayout->addWidget(m_exportPdf);
    actionLayout->addSpacing(8);
    actionLayout->addWidget(m_fileActions);
    actionLayout->addStretch();
    m_actions->setFixedWidth(230);
    // Buttons that do not apply are disabled, never hidden: nothing moves on a click.

    auto* lists = new QSplitter(Qt::Horizontal, this);
    lists->setObjectName(QStringLiteral("SplitterMiniatury"));
    lists->addWidget(m_files);
    lists->addWidget(m_thumbs);
    lists->setChildrenCollapsible(false);
    // The list keeps most of the width; the strip at least one column of pictures.
    lists->setStretchFactor(0, 3);
    lists->setStretchFactor(1, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(lists, 1);
    body->addWidget(m_actions);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    m_textHit = new QLabel(this);
    m_textHit->setObjectName(QStringLiteral("LabelTrafienieWTresci"));
    m_textHit->setTextFormat(Qt::RichText);
    m_textHit->setWordWrap(true);
    m_textHit->hide();
    layout->addWidget(m_textHit);
    layout->addLayout(body, 1);
}

// An empty text hides the label, so it takes no room above the lists.
void AttachmentPanel::showTextHit(const QString& html)
{
    m_textHit->setText(html);
    m_textHit->setVisible(!html.isEmpty());
}

void AttachmentPanel::showDocument(DA_Item* doc, const QString& title)
{
    m_title->setText(title);
    fill(doc);
}

// Rebuilds the table for a document, or empties it for null. The attachments are reordered before
// the rows are made, because rows hold positions in that list. Buttons, last column and sort marks
// are then brought up to date from the new rows.
void AttachmentPanel::fill(DA_Item* document)
{
    m_shownId = document ? document->id() : QString();
    if (!document) {
        m_model->setRows({});
        updateButtons();
        applySortMarks();
        return;
    }
    // The shown order is the stored order from now on: it is saved with the document.
    const QList<int> order = m_baza.AttachmentOrder(*document);
    P_DocFiles sorted;
    for (int i : order)
        sorted << document->attachments().at(i);
    // The stored list is replaced only when the order names as many entries as there are, so an
    // incomplete order cannot drop attachments. For A, B, C the order 2, 0, 1 stores C, A, B.
    if (sorted.size() == document->attachments().size())
        document->attachments() = sorted;
    m_model->setRows(FilesListModel::rowsFor(*document));
    // Called directly because a model reset clears the selection without sending selectionChanged.
    updateButtons();
    widenLastColumn();
    applySortMarks();
}

// Gives the last column the width left over by the others, but at least 100. In a table 600 wide
// with 350 taken by the others it gets 220; at 400 wide only 20 would be left, so it gets 100. A
// hidden last column stays hidden. A width the user dragged for this column lasts only until the
// next resize or fill().
void AttachmentPanel::widenLastColumn()
{
    QList<FileColumn>& columns = m_model->columns();
    if (columns.isEmpty() || columns.last().width <= 0)
        return;
    int others = 0;
    for (int i = 0; i + 1 < columns.size(); ++i)
        others += columns.at(i).width;
    const int width = qMax(100, m_files->width() - others - 30);
    // Both the model and the header must already agree before the work is skipped; either one
    // alone may lag behind the other.
    if (width == columns.last().width && m_files->horizontalHeader()->sectionSize(columns.size() - 1) == width)
        return;
    columns.last().width = width;
    applyColumnWidths();
}

bool AttachmentPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the event still goes on to the table.
    if (watched == m_files && event->type() == QEvent::Resize)
        widenLastColumn();
    return QWidget::eventFilter(watched, event);
}

void AttachmentPanel::setThumbnailFolder(const QString& folder)
{
    m_thumbs->setCacheFolder(folder);
}

// Shows the files of one attachment: that of the selected row, or else the first one in the table.
// If the rows no longer match the current document, the strip is emptied, since their positions
// would point at the wrong files.
void AttachmentPanel::showThumbnails()
{
    const DA_Item* doc = document();
    QList<ThumbnailStrip::Entry> entries;
    if (doc && showsDocument(doc)) {
        const FileRow* chosen = selectedRow();
        int attachment = chosen && chosen->attachment >= 0 ? chosen->attachment : -1;
        // Runs only while no attachment is known and skips rows without one: rows with attachments
        // -1, 0, 0, 1 and no selection give 0.
        for (int r = 0; attachment < 0 && r < m_model->rowCount(); ++r)
            attachment = m_model->rowAt(r)->attachment;
        const QString folder = m_state.fileFolders().files;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const FileRow* row = m_model->rowAt(r);
            // Rows of other attachments and rows without a file have no picture here; the last
            // test keeps at() below within the list.
            if (row->attachment != attachment || row->fileIndex < 0 || attachment >= doc->attachments().size())
                continue;
            entries << ThumbnailStrip::Entry{doc->attachments().at(attachment).FilePath(row->fileIndex, folder),
                                             row->fileLabel.trimmed(), attachment, row->fileIndex};
        }
    }
    m_thumbs->showFiles(entries);
    const FileRow* row = selectedRow();
    // With no row selected, -1 and -1 are passed instead of a position.
    m_thumbs->markFile(row ? row->attachment : -1, row ? row->fileIndex : -1);
}

// Both positions must match; if no row does, the selection stays as it was. A changed selection
// runs updateButtons() through the signal connected in the constructor.
void AttachmentPanel::selectFileRow(int attachment, int file)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const FileRow* row = m_model->rowAt(r);
        if (row->attachment == attachment && row->fileIndex == file) {
            m_files->selectRow(r);
            m_files->scrollTo(m_model->index(r, 0));
            return;
        }
    }
}

// Drops rows that belong to another document or to an earlier reading of the same one, but does
// not load the new document's rows; that is left to showDocument(). Clearing m_shownId makes
// selectedRef() fail until then.
void AttachmentPanel::documentSelectionChanged()
{
    if (!showsDocument(document())) {
        m_model->setRows({});
        m_shownId.clear();
    }
    updateButtons();
}

void AttachmentPanel::updateButtons()
{
    // These are switched off first, so the code below only has to name the cases in which a
    // command applies.
    for (QObject* c : std::initializer_list<QObject*>{m_assign, m_scan, m_show, m_removeFile, m_edit, m_delete, m_mail,
                                                      m_exportPdf})
        m_gate.enableIf(c, false);
    const DA_Item* doc = document();
    if (doc) {
        // Mailing and export depend on the whole document having a file, not on the selected row.
        const bool files = doc->attachments().CountFiles() > 0;
        m_gate.enableIf(m_mail, files);
        m_gate.enableIf(m_exportPdf, files);
        m_gate.enableIf(m_add, true);
    }
    const FileRow* row = selectedRow();
    AttachmentRef ref;
    // A row counts only while it belongs to the document selected now.
    const bool attachmentRow = doc && selectedRef(ref) && AttachmentCommands::Locate(*doc, ref);
    // A selected row is certain here, because selectedRef() fails without one; that is why row is
    // used without a null test.
    if (attachmentRow) {
        m_gate.enableIf(m_assign, true);
        m_gate.enableIf(m_scan, true);
        // An empty label marks a row without a file: showing and removing need one, while the
        // other commands need only the attachment.
        m_gate.enableIf(m_show, !row->fileLabel.isEmpty());
        m_gate.enableIf(m_removeFile, !row->fileLabel.isEmpty());
        m_gate.enableIf(m_edit, true);
        m_gate.enableIf(m_delete, true);
    }
    // Done here so that each selection change also updates the strip and its marked picture.
    showThumbnails();
    // Scanning is there only once the application has set the scan seam.
    if (scanProvider())
        m_gate.markBuilt(m_scan);
    else
        m_gate.markUnbuilt(m_scan);
}

const FileRow* AttachmentPanel::selectedRow() const
{
    const QModelIndexList rows = m_files->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->rowAt(rows.first().row());
}

// Fills ref only on success. It fails with no selection, on a row that stands for no attachment,
// and while no document is shown. The reference carries ids and names as well as positions, so
// that it can be located again in a document.
bool AttachmentPanel::selectedRef(AttachmentRef& ref) const
{
    const FileRow* row = selectedRow();
    if (!row || row->attachment < 0 || m_shownId.isEmpty())
        return false;
    ref = AttachmentRef{m_shownId, row->attachmentId, row->attachment, row->fileIndex, row->storedName};
    return true;
}

// Tells whether the rows still describe doc: the id must match and each attachment row must be
// found at the position it records. A row for attachment 1 that is now located at 2 makes the
// answer false. Without attachment rows the id alone decides.
bool AttachmentPanel::showsDocument(const DA_Item* doc) const
{
    if (!doc || doc->id() != m_shownId)
        return false;
    // The same document read again holds other attachment objects: its rows are stale.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const FileRow* row = m_model->rowAt(r);
        if (row->attachment < 0)
            continue;
        AttachmentRef ref{m_shownId, row->attachmentId, row->attachment, row->fileIndex, row->storedName};
        if (!AttachmentCommands::Locate(*doc, ref) || ref.attachment != row->attachment || ref.file != row->fileIndex)
            return false;
    }
    return true;
}

void AttachmentPanel::applyColumnWidths()
{
    QHeaderView* header = m_files->horizontalHeader();
    // Hiding and resizing sections sends sectionResized, which would otherwise write back into the
    // widths being applied.
    m_syncingHeader = true;
    const QList<FileColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        header->setSectionHidden(i, columns.at(i).width <= 0);
        if (columns.at(i).width > 0)
            header->resizeSection(i, columns.at(i).width);
    }
    m_syncingHeader = false;
}

// Turns the stored sort code into the position of the column with that code: with codes 4, 7, 2
// and sorting by 7 the mark goes to section 1. If no column has the code, section stays -1, which
// shows no mark.
void AttachmentPanel::applySortMarks()
{
    const GroupType type = m_baza.currentType();
    const int code = m_baza.filesSortColumn(type);
    int section = -1;
    const QList<FileColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).code == code)
            section = i;
    m_files->horizontalHeader()->setSortIndicator(section, m_baza.filesSortAscending(type) ? Qt::AscendingOrder
                                                                                            : Qt::DescendingOrder);
}

void AttachmentPanel::columnClicked(int section)
{
    DA_Item* doc = document();
    const int code = section >= 0 && section < m_model->columns().size() ? m_model->columns().at(section).code : 0;
    if (!doc || code <= 0) {
        // The header has already moved its own mark on the click, so the real sorting is put back
        // when nothing is sorted.
        applySortMarks();
        return;
    }
    // The sort choice is stored first; fill() then asks for the order again and updates the mark
    // to match.
    m_baza.FilesColumnClick(code);
    fill(doc);
}

void AttachmentPanel::columnMenuAt(const QPoint& pos)
{
    // The menu is rebuilt at each opening, so the captions, check marks and section numbers held
    // by its actions fit the present columns.
    m_columnMenu->clear();
    const QList<FileColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QAction* a = m_columnMenu->addAction(columns.at(i).caption);
        a->setCheckable(true);
        a->setChecked(columns.at(i).width > 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { toggleColumn(i); });
    }
    m_columnMenu->popup(m_files->horizontalHeader()->mapToGlobal(pos));
}

// Width 0 is the hidden state. Hiding forgets the former width: a column dragged to 140 comes back
// with the default for its code. The new layout is applied and saved at once.
void AttachmentPanel::toggleColumn(int section)
{
    QList<FileColumn>& columns = m_model->columns();
    if (section < 0 || section >= columns.size())
        return;
    FileColumn& column = columns[section];
    column.width = column.width > 0 ? 0 : Columns::attachmentDefaultWidth(column.code);
    applyColumnWidths();
    saveColumns();
}

void AttachmentPanel::saveColumns()
{
    if (m_state.columnFilesFile.isEmpty())
        return;
    IniFile ini(m_state.columnFilesFile);
    // Loaded before writing, so that the save starts from what the file already holds and the
    // layout of the current type is set on top of it.
    ini.load();
    Columns::writeAttachmentLayout(ini, m_baza.currentStoredType(), m_model->columns());
    ini.save();
}

// The layout belongs to the current stored type, so a change of type calls for another load.
// Without a file name the columns are read from an IniFile that was never loaded.
void AttachmentPanel::loadColumns()
{
    IniFile ini(m_state.columnFilesFile);
    if (!m_state.columnFilesFile.isEmpty())
        ini.load();
    m_model->columns() = Columns::readAttachmentLayout(ini, m_baza.currentStoredType());
    applyColumnWidths();
}

// Without a drop rule, or while it answers false, the drag is refused; so is one that carries no
// local files.
void AttachmentPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (FileChoice::carriesLocalFiles(event->mimeData()) && m_dropRule && m_dropRule())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The rule is asked again on each move, as its answer may change while the drag is over the panel.
void AttachmentPanel::dragMoveEvent(QDragMoveEvent* event)
{
    if (FileChoice::carriesLocalFiles(event->mimeData()) && m_dropRule && m_dropRule())
        event->acceptProposedAction();
    else
        event->ignore();
}

void AttachmentPanel::dropEvent(QDropEvent* event)
{
    // Checked once more at the drop itself, since the state may have changed since the last move.
    if (!m_dropRule || !m_dropRule()) {
        event->ignore();
        return;
    }
    const QStringList files = FileChoice::localFiles(event->mimeData());
    event->acceptProposedAction();
    // The panel adds nothing itself: the receiver of the signal does the work, and it is never
    // sent an empty list.
    if (!files.isEmpty())
        Q_EMIT filesDropped(files);
}
