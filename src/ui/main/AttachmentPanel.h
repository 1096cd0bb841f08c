#pragma once
#include <QWidget>

#include <functional>

class CommandGate;
class DA_Baza;
class DA_Item;
class FilesListModel;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class ThumbnailStrip;
struct AttachmentRef;
struct FileRow;
struct ProgramState;

// Under the document list: the chosen document's title, its attachments and files,
// and at their right the attachment and file buttons.
class AttachmentPanel : public QWidget
{
    Q_OBJECT
public:
    AttachmentPanel(DA_Baza& baza, ProgramState& state, CommandGate& gate, QMenu* columnMenu, QMenu* popup,
                    QWidget* parent = nullptr);

    // Whether files dropped on the panel are taken (else the drop goes to the window).
    void setDropRule(std::function<bool()> rule) { m_dropRule = std::move(rule); }
    // Where the panel asks for the document it shows (the list's selected one).
    void setDocumentSource(std::function<DA_Item*()> source) { m_document = std::move(source); }
    DA_Item* document() const { return m_document ? m_document() : nullptr; }

    // Shows doc (or nothing) under its title.
    void showDocument(DA_Item* doc, const QString& title);
    // Fills the list from doc's attachments in the stored order (null: empties it).
    void fill(DA_Item* doc);
    // The buttons that follow the list's selection.
    void updateButtons();
    // The document list's selection changed: when the list no longer shows the document
    // selected now, it is emptied at once (the timer fills it again), so that no row
    // and no command of the previous document stays on.
    void documentSelectionChanged();

    void saveColumns();
    void loadColumns();
    // Where the file pictures are kept between runs (the program's cache folder).
    void setThumbnailFolder(const QString& folder);

    QTableView* view() const { return m_files; }
    ThumbnailStrip* thumbnails() const { return m_thumbs; }
    FilesListModel* model() const { return m_model; }
    QMenu* popup() const { return m_popup; }
    // The selected row, or null.
    const FileRow* selectedRow() const;
    // What the selected attachment row points at; false for none or a separator.
    bool selectedRef(AttachmentRef& ref) const;
    // Whether the rows shown are those of doc as it is now.
    bool showsDocument(const DA_Item* doc) const;

    QLabel* title() const { return m_title; }
    // Which file's text matched the search and where (empty: hidden).
    void showTextHit(const QString& html);
    QLabel* textHit() const { return m_textHit; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* mailButton() const { return m_mail; }
    QPushButton* exportPdfButton() const { return m_exportPdf; }
    QPushButton* assignButton() const { return m_assign; }
    QPushButton* scanButton() const { return m_scan; }
    QPushButton* removeFileButton() const { return m_removeFile; }
    QPushButton* showButton() const { return m_show; }

Q_SIGNALS:
    void filesDropped(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyColumnWidths();
    // The last column takes the list's free width (never under 100).
    void widenLastColumn();
    // The strip shows the selected row's attachment, or the first one.
    void showThumbnails();
    void selectFileRow(int attachment, int file);
    void applySortMarks();
    void columnClicked(int section);
    void columnMenuAt(const QPoint& pos);
    void toggleColumn(int section);

    DA_Baza& m_baza;
    ProgramState& m_state;
    CommandGate& m_gate;
    QMenu* m_columnMenu;
    QMenu* m_popup;
    std::function<DA_Item*()> m_document;
    std::function<bool()> m_dropRule;
    bool m_syncingHeader = false;
    QString m_shownId;   // the document the rows were made from

    FilesListModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_textHit = nullptr;
    QTableView* m_files = nullptr;
    ThumbnailStrip* m_thumbs = nullptr;
    QWidget* m_actions = nullptr;
    QWidget* m_fileActions = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_mail = nullptr;
    QPushButton* m_exportPdf = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_removeFile = nullptr;
    QPushButton* m_show = nullptr;
};
