#pragma once
#include "app/AttachmentCommands.h"
#include "config/Vocabulary.h"
#include "app/DocumentCommands.h"
#include "attachments/DocFiles.h"
#include "ui/main/CommandGate.h"
#include "ui/main/SelectionRules.h"

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <memory>

class QTimer;
class QWidget;
class AttachmentCommands;
class BackgroundCheck;
class BackgroundCheckNotices;
class AttachmentPanel;
class InboxCommands;
class PanelHeightMemory;
class CategoryTreePanel;
class DA_Baza;
class DA_Item;
class DocumentListPanel;
class EditingDialogs;
class GroupStrip;
class ListToolStrip;
class MainMenus;
class TBazaDM;
class TFormZalacznikEdycja;
class TFormZmianaBazyDanych;
class UpdateCommand;
class TrashCommands;
class TrashCleanup;
class QFrame;
class QLabel;
class QProgressBar;
class FileTextReading;
class FileTextStatus;
class FileTextWorker;
class ImportCommands;
class MailCommand;
class ServerRefresh;
class TFormSendMail;
struct ProgramState;

// The working window: one group of documents at a time, narrowed by the category tree
// and the search box, with the selected document's attachments below. The window is a
// frame: the menus and each panel are their own classes; this class wires them.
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
    // Opened, GivenUp, or Failed (unexpected; the caller repeats).
    OpenOutcome OtworzBaze(const QString& path);
    // "Zmień bazę danych...".
    void Otwrz1Click();
    // Opens the archive at path as "Zmień bazę danych..." does (empty: offer the selection).
    void ZmienBaze(const QString& path);

    void OdswiezListe(bool rebuildEntries, const QString& selectId);
    void PokazListe(const QString& selectId);
    // The same rows in a new order: shown again without counting the total anew.
    void showSortedList(const QString& selectId);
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
    // "Ustawienia programu...": the settings on their first page.
    void Ustawieniaprogramu1Click();
    // "Wyślij pocztą e-mail": the selected document's attachments in the mail window.
    void ButtonMailClick();
    TFormSendMail* mailDialog() const;

    // The parts of the window, for the features that hook into them.
    CommandGate& gate() { return m_gate; }
    MainMenus& menus() { return *m_menus; }
    GroupStrip* groupStrip() const { return m_top; }
    ListToolStrip* toolStrip() const { return m_tools; }
    CategoryTreePanel* categoryPanel() const { return m_treePanel; }
    DocumentListPanel* listPanel() const { return m_listPanel; }
    AttachmentPanel* attachmentPanel() const { return m_attachments; }
    InboxCommands* inbox() const { return m_inbox; }
    // The check of a big archive after its open.
    BackgroundCheck* backgroundCheck() const;
    FileTextStatus* fileTextStatus() const;
    FileTextWorker* fileTextWorker() const;
    TrashCleanup* trashCleanup() const { return m_trashCleanup; }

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
    void buildCentralArea();
    void wireFrame();

    void openConnected(const QString& path);
    void fillGroupSelector();
    void applyGroupKindControls();
    void AdvComboBoxGrupyChange(int index);
    void TreeViewKatChange(FilterKind kind, const QString& value, const QString& parentName);
    void ListViewItemsSelectItem();

    void ButtonedEditFiltrChange();
    void ButtonedEditFiltrRightButtonClick();
    void Pomocdowyszukiwania();

    bool saveAtClose();
    // Writes sk.ini as the program holds it now (silently: the close reports failures).
    void keepSettings();
    void wireDocumentCommands();
    // The feature objects: each wires its own menu entries and buttons.
    void wireFeatures();
    // The list read again with the first selected document still selected.
    void refreshKeepingSelection();
    // Shows the list of group (switching to it) with document id selected.
    void showDocumentOfGroup(int group, const QString& id);
    // Writes the group and binder files as the window holds them.
    void saveDictionaries();
    // Shortcuts and Tab order (TFormMainFormKeyboard.cpp).
    void wireKeyboard();
    void applyCommandResult(const CommandResult& result);
    // The attachment panel's buttons and pop-up over the attachment commands.
    void wireAttachments();
    // The selected document and the attachment (and file) of the selected row.
    // The selected attachment row and the document selected now, when the row belongs
    // to it; called again after every dialog a command shows.
    bool attachmentRow(DA_Item*& doc, AttachmentRef& row);
    void afterAttachmentCommand(DA_Item* doc);
    // A delete went into the trash: "Cofnij" offers it back.
    void offerUndo(const QString& operation);
    void ButtonDodajClick();
    void ButtonEdytujClick();
    void ButtonUsunClick();
    void ButtonPrzypiszClick();
    void ButtonSkanujClick();
    void ButtonUsunPrzypisanieClick();
    void ButtonPokazClick();
    void PopupMenuAkcjeZalacznikPopup();
    void filesDroppedOnAttachments(const QStringList& files);
    QStringList selectedIds() const;
    // The update check, made once the folders are known.
    void wireUpdateCheck();
    // New files were attached: their text is read soon.
    void wakeFileTextReading();

    ProgramState& m_state;
    TBazaDM& m_dm;
    DA_Baza& m_baza;
    QString m_programFile;

    bool m_abandoned = false;
    // Commands another piece of work provides are kept disabled here.
    CommandGate m_gate;
    // What the commands that follow the list need of it (the menu bar and the list's buttons).
    SelectionRules m_selectionRules{m_gate};

    // A file or attachment cut out and not yet pasted; disposed of at close.
    HeldFile m_cutFile;
    HeldAttachment m_detachedAttachment;

    TFormZmianaBazyDanych* m_dbDialog = nullptr;
    QTimer* m_timerFiltr = nullptr;
    QTimer* m_timerInfo = nullptr;

    std::unique_ptr<MainMenus> m_menus;
    GroupStrip* m_top = nullptr;
    ListToolStrip* m_tools = nullptr;
    CategoryTreePanel* m_treePanel = nullptr;
    DocumentListPanel* m_listPanel = nullptr;
    AttachmentPanel* m_attachments = nullptr;
    InboxCommands* m_inbox = nullptr;
    PanelHeightMemory* m_panelHeight = nullptr;

    std::unique_ptr<AttachmentCommands> m_attachmentCommands;
    TFormZalacznikEdycja* m_attachmentEditor = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    // The update check; made once the folders are known.
    UpdateCommand* m_update = nullptr;
    TrashCommands* m_trash = nullptr;
    TrashCleanup* m_trashCleanup = nullptr;
    QFrame* m_progressStrip = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    EditingDialogs* m_editing = nullptr;
    ImportCommands* m_imports = nullptr;
    MailCommand* m_mail = nullptr;
    BackgroundCheckNotices* m_checkNotices = nullptr;
    FileTextReading* m_fileText = nullptr;
    ServerRefresh* m_serverRefresh = nullptr;
};
