#pragma once
#include "app/DocumentCommands.h"
#include "attachments/DocFiles.h"

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class DA_Baza;
class DA_Item;
class DocumentListModel;
class EditingDialogs;
class FilesListModel;
class TBazaDM;
class TFormZmianaBazyDanych;
struct ProgramState;

// The working window: one group of documents at a time, narrowed by the category tree
// and the search box, with the selected document's attachments below.
class TFormMainForm : public QMainWindow
{
    Q_OBJECT
public:
    TFormMainForm(ProgramState& state, TBazaDM& dm, DA_Baza& baza, QWidget* parent = nullptr);
    ~TFormMainForm() override;

    // The program file the folders are resolved from (the running program by default).
    void setProgramFilePath(const QString& path) { m_programFile = path; }

    // Start-up on the first activation; later calls do nothing.
    void FormActivate();
    // True when start-up gave up (no archive chosen); the window then closes.
    bool startupAbandoned() const { return m_abandoned; }

    // Opens the archive at path (empty: offer the selection dialog at once).
    // 1 opened, 2 given up, -1 unexpected failure (the caller repeats).
    int OtworzBaze(const QString& path);
    // "Zmień bazę danych...".
    void Otwrz1Click();

    void OdswiezListe(bool rebuildEntries, const QString& selectId);
    void PokazListe(const QString& selectId);
    void OdswiezDrzewo();
    void ZapiszKolumny();
    void WczytajKolumny();
    void ZapiszKolumnyPlikow();
    void WczytajKolumnyPlikow();
    void FillFilesList(DA_Item* document);
    void TimerShowInfoDokTimer();
    void TimerFiltrTimer();

    // The document of the first selected row, or null.
    DA_Item* selectedDocument();
    QList<int> selectedRows() const;

    // CSV of all rows or of the selected rows, written to the temporary folder and opened.
    void EksportujDoCSV();
    void CSVZaznaczonedokumenty1Click();

    // Document commands (their bodies sit in TFormMainFormDocuments.cpp).
    void SpeedButtonDodajFormClick();
    void EdycjaDokumentu();
    void Utwrzkopibezzacznikw1Click();
    void SpeedButtonUsunClick();
    void grupy15Click(int groupCode);
    void Zmiensegregator(const QString& binder, const QString& folder);
    void Nrdokumentu1Click(int code);
    void PopupMenuAkcjePopup();
    void wrzsowniksegregatorwiteczeknapodstawiedokumnetwzdanejgrupy1Click();
    void Utwrzsowniksegre1Click();
    void SpeedButtonSegregatoryEdytujClick();
    void SpeedButton5Click();

Q_SIGNALS:
    // Start-up gave up: the program should end.
    void applicationShouldEnd();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildCentralArea();
    QWidget* buildTopStrip();
    QWidget* buildToolStrip();
    QWidget* buildCategoryPane();
    QWidget* buildDocumentPanel();
    QAction* entry(QMenu* menu, const char* name, const QString& text, bool built);
    void enableIf(QObject* control, bool on);
    void markUnbuilt(QObject* control);

    void openConnected(const QString& path);
    void fillGroupSelector();
    void applyGroupKindControls();
    void AdvComboBoxGrupyChange(int index);
    void fillTree(const QString& wanted);
    void TreeViewKatChange(QTreeWidgetItem* current);

    void applyColumnWidths();
    void applySortMarks();
    void ListViewItemsColumnClick(int section);
    void ListViewItemsColumnRightClick(const QPoint& pos);
    void PokazUkrujKolumne(int section);
    void ListViewItemsColumnDragged(int logical, int oldVisual, int newVisual);
    void ListViewItemsSelectItem();

    void applyFileColumnWidths();
    void applyFileSortMarks();
    void ListViewPlikiColumnClick(int section);
    void ListViewPlikiColumnRightClick(const QPoint& pos);
    void KolumnyPliki(int section);
    void ListViewPlikiSelectItem();

    void ButtonedEditFiltrChange();
    void ButtonedEditFiltrRightButtonClick();
    void Pomocdowyszukiwania();

    void SpeedButtonDodajXMLClick();
    void importXmlFiles(const QStringList& files);
    void exportCsv(const QList<int>& rows);
    void openProgramFile(const QString& name);
    void Oprogramie1Click();
    bool saveAtClose();
    void wireDocumentCommands();
    // Menu "Wydruk" and the pop-up of the "Wydruk" button over the report generator.
    void wireReports();
    void runReport(int kind, int scope, int orientation);
    // A command that is available now: its rule alone decides whether it is enabled.
    void markBuilt(QObject* control);
    void applyCommandResult(const CommandResult& result);
    QStringList selectedIds() const;

    ProgramState& m_state;
    TBazaDM& m_dm;
    DA_Baza& m_baza;
    QString m_programFile;

    bool m_abandoned = false;
    bool m_treeSuppressed = false;
    bool m_columnsBuilt = false;
    bool m_syncingHeader = false;
    bool m_syncingFileHeader = false;
    QSet<QObject*> m_unbuilt;   // commands another piece of work provides; kept disabled

    // A file or attachment cut out and not yet pasted; disposed of at close.
    P_FileItem m_cutFile;
    P_DocFile m_detachedAttachment;

    DocumentListModel* m_model = nullptr;
    FilesListModel* m_filesModel = nullptr;
    TFormZmianaBazyDanych* m_dbDialog = nullptr;
    QTimer* m_timerFiltr = nullptr;
    QTimer* m_timerInfo = nullptr;

    QComboBox* m_groups = nullptr;
    QLabel* m_summary = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchButton = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTableView* m_list = nullptr;
    QTableView* m_files = nullptr;
    QLabel* m_docTitle = nullptr;
    QWidget* m_panelAction = nullptr;
    QWidget* m_panelFileActions = nullptr;
    QMenu* m_columnMenu = nullptr;
    QMenu* m_popupActions = nullptr;
    QMenu* m_popupFiles = nullptr;
    QMenu* m_popupPrint = nullptr;

    QToolButton* m_btnAdd = nullptr;
    QToolButton* m_btnAddXml = nullptr;
    QToolButton* m_btnEdit = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnPrint = nullptr;
    QPushButton* m_btnManageBinders = nullptr;
    QPushButton* m_attAdd = nullptr;
    QPushButton* m_attEdit = nullptr;
    QPushButton* m_attDelete = nullptr;
    QPushButton* m_attMail = nullptr;
    QPushButton* m_attExportPdf = nullptr;
    QPushButton* m_fileAssign = nullptr;
    QPushButton* m_fileScan = nullptr;
    QPushButton* m_fileRemove = nullptr;
    QPushButton* m_fileShow = nullptr;

    QAction* m_actOpen = nullptr;
    QAction* m_actBackup = nullptr;
    QAction* m_actImport = nullptr;
    QAction* m_actHelp = nullptr;
    QAction* m_actEdit = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actReportOne = nullptr;
    QList<QAction*> m_allOfListActions;     // details report, list report, CSV
    QList<QAction*> m_selectedActions;      // the same for the selected rows

    std::unique_ptr<DocumentCommands> m_commands;
    EditingDialogs* m_editing = nullptr;
    QAction* m_popAdd = nullptr;
    QAction* m_popEdit = nullptr;
    QAction* m_popCopy = nullptr;
    QAction* m_popDelete = nullptr;
    QAction* m_popAddAttachment = nullptr;
    QMenu* m_popCopyCustoms = nullptr;
    QMenu* m_popCopyGeneral = nullptr;
    QMenu* m_popMoveGroup = nullptr;
    QMenu* m_popMoveBinder = nullptr;
    QMenu* m_popBinders = nullptr;
};
