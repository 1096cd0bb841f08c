/*
 * Edits one attachment in place: its code, number and notes, and the ordered list of its files.
 * Typing goes straight into the P_DocFile given to OpenAttachment, and the button actions change
 * its file list and then call refresh, which rebuilds the fields and the list from it. Rows of the
 * list correspond to indices in Files, so the two must be brought back in step after each change.
 * Selection changes lead to updateButtons and from there to updatePreview. Files taken off the
 * attachment are collected in m_removed for the caller to delete later.
 */
#include "ui/dialogs/TFormZalacznikEdycja.h"

#include "app/AttachmentCommands.h"
#include "attachments/AttachmentMerge.h"
#include "attachments/DocFiles.h"
#include "attachments/FileNames.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "ui/dialogs/DialogKeys.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/FilePreviewPane.h"
#include "textread/PdfTextLayer.h"
#include "attachments/FilePreview.h"
#include "ui/dialogs/ScanProvider.h"
#include "ui/dialogs/TFormZmiana.h"

#include <QApplication>
#include <memory>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// An arrow button has no text, so the hint serves both as the tooltip and as the name given to
// screen readers.
QToolButton* arrow(QWidget* parent, const char* name, Qt::ArrowType type, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

} // namespace

// Builds the widgets and their connections. No attachment is known yet; OpenAttachment has to
// supply one before the actions can do anything.
TFormZalacznikEdycja::TFormZalacznikEdycja(QWidget* parent) : QDialog(parent), m_removed(std::make_unique<P_DocFile>())
{
    setObjectName(QStringLiteral("TFormZalacznikEdycja"));
    setWindowTitle(QStringLiteral("Załącznik do dokumentu"));
    resize(863, 465);

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("AdvEditKod"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("AdvEditNumer"));
    m_notes = new QLineEdit(this);
    m_notes->setObjectName(QStringLiteral("AdvEditUwagi"));
    // textChanged is emitted for setText as well as for typing, which is why refresh has to raise
    // m_filling around its own writes.
    for (QLineEdit* e : {m_code, m_number, m_notes})
        connect(e, &QLineEdit::textChanged, this, &TFormZalacznikEdycja::fieldEdited);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBoxItems"));
    // Several rows can be selected for removal and for conversion to PDF; showing and moving need
    // exactly one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    // Item views receive drag and drop events on their viewport, so a filter on the list itself
    // would miss them.
    m_list->viewport()->installEventFilter(this);
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TFormZalacznikEdycja::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { ButtonPokazClick(); });

    m_assign = button(this, "ButtonPrzypisz", QStringLiteral("Wybierz z dysku"));
    m_scan = button(this, "ButtonSkanuj", QStringLiteral("Skanuj"));
    m_rename = button(this, "ButtonEdytujNazwe", QStringLiteral("Edytuj nazwę"));
    m_remove = button(this, "ButtonUsunPrzypisanie", QStringLiteral("Usuń"));
    m_show = button(this, "ButtonPokaz", QStringLiteral("Pokaż plik"));
    m_merge = button(this, "ButtonScalToPDF", QStringLiteral("Zamień na PDF"));
    m_down = arrow(this, "SpeedButtonDol", Qt::DownArrow, QStringLiteral("Przesuń w dół"));
    m_up = arrow(this, "SpeedButtonGora", Qt::UpArrow, QStringLiteral("Przesuń w górę"));
    connect(m_assign, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonPrzypiszClick);
    connect(m_scan, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonSkanujClick);
    connect(m_rename, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonEdytujNazweClick);
    connect(m_remove, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonUsunPrzypisanieClick);
    connect(m_show, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonPokazClick);
    connect(m_merge, &QPushButton::clicked, this, &TFormZalacznikEdycja::ButtonScalToPDFClick);
    connect(m_down, &QToolButton::clicked, this, [this] { move(1); });
    connect(m_up, &QToolButton::clicked, this, [this] { move(-1); });

    // Holds a text page and a preview page, one visible at a time; updatePreview picks which.
    m_previewPanel = new QStackedWidget(this);
    m_previewPanel->setObjectName(QStringLiteral("PanelTlo"));
    m_previewPanel->setFrameShape(QFrame::StyledPanel);
    m_previewText = new QLabel(m_previewPanel);
    m_previewText->setObjectName(QStringLiteral("LabelPodglad"));
    m_previewText->setAlignment(Qt::AlignCenter);
    m_previewText->setWordWrap(true);
    m_preview = new FilePreviewPane(m_previewPanel);
    m_preview->setObjectName(QStringLiteral("PaintBoxPodglad"));
    connect(m_preview, &FilePreviewPane::doubleClicked, this, &TFormZalacznikEdycja::ButtonPokazClick);
    m_previewPanel->addWidget(m_previewText);
    m_previewPanel->addWidget(m_preview);
    m_previewPanel->setMinimumWidth(330);

    auto* close = button(this, "ButtonZamknij", QStringLiteral("Zamknij"));
    // Closing counts as a rejection, yet the edits stay, since they have already been written to
    // the attachment.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Kod / Nazwa"), this), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Numer"), this), 1, 0);
    fields->addWidget(m_number, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Uwagi"), this), 2, 0);
    fields->addWidget(m_notes, 2, 1);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_assign, m_scan, m_rename, m_remove, m_show, m_merge})
        side->addWidget(b);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(m_down);
    arrows->addWidget(m_up);
    arrows->addStretch();
    side->addLayout(arrows);
    side->addStretch();

    auto* filesRow = new QHBoxLayout;
    filesRow->addWidget(m_list, 1);
    filesRow->addLayout(side);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(new QLabel(QStringLiteral("Załączone pliki:"), this));
    left->addLayout(filesRow, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addWidget(m_previewPanel, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    // One rename dialog is kept and reused; setName loads it before each run.
    m_renameDialog = new TFormZmiana(this);
    DialogKeys::enterMovesOn(this);
}

// Defined here, where P_DocFile is a complete type, because destroying the unique_ptr m_removed
// needs its definition.
TFormZalacznikEdycja::~TFormZalacznikEdycja() = default;

// Files removed since the last OpenAttachment. That call empties the list, so the caller has to
// read it before opening the next attachment.
const P_DocFile& TFormZalacznikEdycja::removedFiles() const
{
    return *m_removed;
}

// Starts a session on an attachment that the dialog uses but does not own; it must stay alive
// while the dialog works on it. Clears the removed files and the changed flag left by the previous
// session.
void TFormZalacznikEdycja::OpenAttachment(P_DocFile* attachment, bool isNew)
{
    m_attachment = attachment;
    m_removed->Files.clear();
    m_new = isNew;
    m_changed = false;
    m_firstActivation = true;
    // A dialog already on screen gets no new show event from this call, so it is refreshed at
    // once. Otherwise m_firstActivation stays set and showEvent does the filling.
    if (isVisible()) {
        m_firstActivation = false;
        refresh(-1, true);
    }
}

// Fills the dialog only at the first showing after OpenAttachment. Later show events of the same
// session leave the list and its selection alone.
void TFormZalacznikEdycja::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    refresh(-1, true);
    m_code->setFocus();
    setWindowTitle(m_new ? kom("Nowy załącznik") : kom("Edycja załącznika"));
}

// Takes over drops of files on the list. Returning true keeps the event from the list's own
// handling; events not dealt with here go on to QDialog.
bool TFormZalacznikEdycja::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so this one cast fits both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The URLs may yield no local files; the drop is still consumed then, but nothing is
            // added.
            const QStringList files = FileChoice::localFiles(drop->mimeData());
            drop->acceptProposedAction();
            if (!files.isEmpty())
                addFiles(files);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the fields into the attachment without touching m_changed. The actions call it before
// changing files, so that the refresh at their end does not put older values back into the fields.
void TFormZalacznikEdycja::applyFields()
{
    if (!m_attachment)
        return;
    m_attachment->Code = m_code->text();
    m_attachment->Number = m_number->text();
    m_attachment->Notes = m_notes->text();
}

// Without the m_filling test, loading an attachment would damage it: the first setText in refresh
// would trigger applyFields while the number and notes fields still held the previous attachment's
// text.
void TFormZalacznikEdycja::fieldEdited()
{
    if (m_filling || !m_attachment)
        return;
    applyFields();
    m_changed = true;
}

// Rebuilds the view from the attachment. A valid selectIndex wins; otherwise selectFirst picks row
// 0 if there is one. With -1 and false nothing is selected.
void TFormZalacznikEdycja::refresh(int selectIndex, bool selectFirst)
{
    m_filling = true;
    m_code->setText(m_attachment ? m_attachment->Code : QString());
    m_number->setText(m_attachment ? m_attachment->Number : QString());
    m_notes->setText(m_attachment ? m_attachment->Notes : QString());
    m_filling = false;
    {
        // Clearing and selecting would each report a selection change and update buttons and
        // preview halfway through. The block ends with these braces, and updateButtons then runs
        // once on the finished list.
        const QSignalBlocker block(m_list);
        m_list->clear();
        if (m_attachment)
            for (qsizetype k = 0; k < m_attachment->Files.size(); ++k)
                m_list->addItem(m_attachment->FileLabel(k));
        if (selectIndex >= 0 && selectIndex < m_list->count())
            m_list->setCurrentRow(selectIndex, QItemSelectionModel::ClearAndSelect);
        else if (selectFirst && m_list->count() > 0)
            m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    updateButtons();
}

// The selection model does not promise row order, so the rows are sorted. Removal relies on this
// when it walks from the end, and conversion passes them on in ascending order.
QList<int> TFormZalacznikEdycja::selectedIndices() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives -1 both for no selection and for several rows, so callers need only one test.
int TFormZalacznikEdycja::itemIndex() const
{
    const QList<int> rows = selectedIndices();
    return rows.size() == 1 ? rows.first() : -1;
}

// Matches the buttons to the selection, then updates the preview. In a list of three files, row 0
// can only move down, row 2 only up, and row 1 both ways.
void TFormZalacznikEdycja::updateButtons()
{
    const QList<int> rows = selectedIndices();
    const int one = rows.size() == 1 ? rows.first() : -1;
    m_remove->setEnabled(!rows.isEmpty());
    m_show->setEnabled(one >= 0);
    // Asks the same function as ButtonScalToPDFClick, so the button is enabled by the rule the
    // click applies.
    m_merge->setEnabled(m_attachment && !AttachmentMerge::MergeableFiles(*m_attachment, rows).isEmpty());
    m_up->setEnabled(one > 0);
    m_down->setEnabled(one >= 0 && m_list->count() >= 2 && one < m_list->count() - 1);
    // An empty provider function means scanning is unavailable. It is asked again at each update.
    m_scan->setEnabled(bool(scanProvider()));
    updatePreview();
}

// Shows a preview for a single selected file that filepreview accepts. In other cases the path
// ends up empty and the text page appears.
void TFormZalacznikEdycja::updatePreview()
{
    const QList<int> rows = selectedIndices();
    QString path = rows.size() == 1 && m_attachment ? m_attachment->FilePath(rows.first(), folders().files) : QString();
    if (!filepreview::canPreview(path))
        path.clear();
    if (path.isEmpty()) {
        m_preview->setPath(QString());
        // Tells a single file that cannot be previewed apart from having no file, or several,
        // selected.
        m_previewText->setText(rows.size() == 1
                                   ? QStringLiteral("Podgląd niedostępny\r\n (podgląd dostępny dla zdjęć i plików PDF)")
                                   : QStringLiteral("Wybierz plik do podglądu."));
        m_previewPanel->setCurrentWidget(m_previewText);
    } else {
        m_preview->setPath(path);
        m_previewPanel->setCurrentWidget(m_preview);
    }
}

// Common end of the file chooser and of a drop on the list. An empty list, as after a chooser that
// returned nothing, changes nothing.
void TFormZalacznikEdycja::addFiles(const QStringList& files)
{
    if (!m_attachment || files.isEmpty())
        return;
    applyFields();
    const int added = AttachmentCommands::AddFiles(*m_attachment, files, folders().files);
    // Only an empty code is filled in, so a typed one is kept. It is written to the attachment and
    // not to the field, because refresh below copies it there.
    if (m_code->text().isEmpty() && added > 0)
        m_attachment->Code = FileNameWithoutExtension(files.first());
    if (added > 0)
        m_changed = true;
    refresh(-1, false);
}

void TFormZalacznikEdycja::ButtonPrzypiszClick()
{
    applyFields();
    addFiles(UserDialogs::current().openFiles(QStringLiteral("Wybierz z dysku"), FileChoice::attachmentFilter()));
}

// Lets the scan provider produce files, with this dialog passed to it, and adds them to the
// attachment. Unlike addFiles, it does not fill in an empty code.
void TFormZalacznikEdycja::ButtonSkanujClick()
{
    applyFields();
    const ScanProvider& scan = scanProvider();
    if (!scan || !m_attachment)
        return;
    const QList<ScannedFile> scanned = scan(this);
    if (scanned.isEmpty())
        return;
    // The count is compared afterwards, so the attachment is marked as changed only if the list
    // really grew.
    const qsizetype before = m_attachment->Files.size();
    for (const ScannedFile& f : scanned)
        m_attachment->AddFile(f.name, f.path, true, folders().files);
    if (m_attachment->Files.size() > before)
        m_changed = true;
    refresh(-1, false);
}

void TFormZalacznikEdycja::ButtonEdytujNazweClick()
{
    applyFields();
    const QList<int> rows = selectedIndices();
    if (rows.isEmpty() || !m_attachment)
        return;
    // With several rows selected, the topmost one is renamed, and refresh then leaves only that
    // row selected, even if the rename was cancelled.
    const int i = rows.first();
    m_renameDialog->setName(m_attachment->Files.at(i).Name);
    if (m_renameDialog->exec() == QDialog::Accepted && m_renameDialog->changed()) {
        m_attachment->SetFileName(i, m_renameDialog->newName());
        m_changed = true;
    }
    refresh(i, false);
}

// Takes the selected files off the attachment after a question. The entries move to m_removed;
// nothing is deleted from disk by this method itself.
void TFormZalacznikEdycja::ButtonUsunPrzypisanieClick()
{
    applyFields();
    const QList<int> rows = selectedIndices();
    if (rows.isEmpty() || !m_attachment)
        return;
    const QString question = kom("Czy chcesz usunąć zaznaczone pliki (") + QString::number(rows.size()) + QStringLiteral(")");
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    int lowest = -1;
    // Goes from the highest index down, as each removal shifts the entries after it. For rows 1
    // and 3, removing 1 first would turn the old 3 into 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // Deleted by the caller after the save: a failed save or a closed document keeps it.
        m_removed->Files.append(m_attachment->Files.at(*it));
        m_attachment->RemoveFile(*it);
        m_changed = true;
        lowest = *it;
    }
    // Selects the row above the lowest one removed: after removing 1 and 3 that is row 0. After
    // removing row 0 it is -1, and the first remaining file is selected.
    const int select = lowest - 1;
    refresh(select, select < 0);
}

// Reached from the button and from double clicks on the list or the preview. It does nothing
// unless exactly one file is selected.
void TFormZalacznikEdycja::ButtonPokazClick()
{
    const int i = itemIndex();
    if (i < 0 || !m_attachment)
        return;
    AttachmentCommands::View(*m_attachment, i, m_pdfProgram, folders());
}

void TFormZalacznikEdycja::ButtonScalToPDFClick()
{
    applyFields();
    if (!m_attachment)
        return;
    // Only the usable part of the selection goes on. With four rows selected and three of them
    // mergeable, the question says 3.
    const QList<int> files = AttachmentMerge::MergeableFiles(*m_attachment, selectedIndices());
    if (files.isEmpty()) {
        UserDialogs::current().showMessage(kom("Należy zaznaczyć przynajmniej 1 plik typu  (jpg, png, bmp, gif, pdf)!"));
        return;
    }
    const QString question =
        kom("Czy chcesz zamienić na jeden plik PDF zaznaczone pliki (") + QString::number(files.size()) + QStringLiteral(")");
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    QString error;
    bool merged = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // "Dodawaj tekst do plików PDF": the pictures' pages carry their recognised text.
        std::unique_ptr<PdfTextLayer> textLayer;
        // The text layer is created only when wanted and lives until the end of this block, so it
        // outlasts the merge that uses its maker. Otherwise an empty maker is passed.
        if (m_searchablePdf)
            textLayer = std::make_unique<PdfTextLayer>();
        merged = AttachmentMerge::MergeToPdf(*m_attachment, files, folders(), &error,
                                             textLayer ? textLayer->maker() : ImagesToPdf::TextLayerMaker());
        // Override cursors stack, so each one set must be restored. Doing it here means a
        // following error message appears without the wait cursor.
        QApplication::restoreOverrideCursor();
    }
    if (!merged) {
        UserDialogs::current().showMessage(error);
        return;
    }
    m_changed = true;
    // Selects the last entry of the list as it stands after the merge; with three files that is
    // index 2.
    refresh(int(m_attachment->Files.size()) - 1, false);
}

// Swaps the selected file with its neighbour; by is 1 for down and -1 for up. A target outside the
// list is refused, so row 0 with -1 stops at index -1.
void TFormZalacznikEdycja::move(int by)
{
    applyFields();
    const int i = itemIndex();
    if (i < 0 || !m_attachment || i + by < 0 || i + by >= m_attachment->Files.size())
        return;
    m_attachment->SwapFiles(i, i + by);
    m_changed = true;
    // Selecting the new position lets the user press the arrow again to move the same file
    // further.
    refresh(i + by, false);
}

// Folders set on the dialog take precedence over the program-wide ones. They are looked up at each
// call and returned by value, so a later change takes effect with the next action.
FileFolders TFormZalacznikEdycja::folders() const
{
    return m_folders ? *m_folders : ProgramState::instance().fileFolders();
}
