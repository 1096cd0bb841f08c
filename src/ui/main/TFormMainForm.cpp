/*
 * Builds the main window, opens the archive and keeps the list, the category tree, the attachment
 * panel and the menus in step. The constructor only builds and connects; FormActivate(), run once
 * from the event loop, resolves the folders, reads the settings and opens the archive through
 * OtworzBaze() and openConnected(). Later a choice of group, tree entry or search text changes the
 * state or the filter in m_baza and ends in OdswiezListe(), which queries, and PokazListe(), which
 * shows the rows. While m_state.loading is set, the handlers for group, tree and selection do
 * nothing.
 */
#include "ui/main/TFormMainForm.h"

#include "app/ArchiveSession.h"
#include "config/AmountReading.h"
#include "config/ArchiveAddress.h"
#include "app/AttachmentCommands.h"
#include "attachments/ImageTools.h"
#include "base/ProgramLog.h"
#include "base/UserDialogs.h"
#include "config/Folders.h"
#include "config/Groups.h"
#include "config/ProgramData.h"
#include "config/ProgramState.h"
#include "config/SettingsFiles.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "ui/dialogs/EditingDialogs.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/TFormZmianaBazyDanych.h"
#include "ui/icons/ProgramIcons.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/InboxCommands.h"
#include "ui/main/PanelHeightMemory.h"
#include "ui/main/BackgroundCheckNotices.h"
#include "ui/main/BackupCommands.h"
#include "ui/main/CategoryTreePanel.h"
#include "ui/main/CsvExportCommands.h"
#include "ui/main/DocumentListModel.h"
#include "ui/main/DocumentListPanel.h"
#include "ui/main/FileTextReading.h"
#include "ui/main/GroupStrip.h"
#include "ui/main/HelpCommands.h"
#include "ui/main/ImportCommands.h"
#include "ui/main/ListSummary.h"
#include "ui/main/ListToolStrip.h"
#include "ui/main/MailCommand.h"
#include "ui/main/MainMenus.h"
#include "ui/main/PdfToJpegCommand.h"
#include "ui/main/ReportCommands.h"
#include "ui/main/ServerRefresh.h"
#include "ui/main/UpdateCommand.h"
#include "ui/main/TrashCommands.h"
#include "app/TrashCleanup.h"
#include "config/Portable.h"
#include "ui/main/StartupTiming.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

// An open that ended in an exception: kept in the log and told, never swallowed.
OpenOutcome openFailed(ProgramState& state, const QString& path, const QString& what)
{
    // The exception may come out of openConnected() with this flag still set; left so, the group,
    // tree and selection handlers would ignore the user from then on.
    state.loading = false;
    // The log gets the path in redacted form, while the message below shows it in full.
    qCCritical(lcUi).noquote() << "opening" << ProgramLog::redacted(path) << "failed:"
                               << (what.isEmpty() ? QStringLiteral("an unknown exception") : what);
    QString text = kom("Nie udało się otworzyć bazy danych.");
    if (!path.isEmpty())
        text += QStringLiteral("\n\n") + path;
    if (!what.isEmpty())
        text += QStringLiteral("\n\n") + what;
    UserDialogs::current().showMessage(text);
    return OpenOutcome::Failed;
}

} // namespace

// The steps build on each other: the panels take pop-ups from m_menus, wireFrame() connects the
// panels, and wireFeatures() hands their buttons to the feature objects. No archive is open yet,
// and the last call just shows the list as it is in memory.
TFormMainForm::TFormMainForm(ProgramState& state, TBazaDM& dm, DA_Baza& baza, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_dm(dm), m_baza(baza),
      m_programFile(QCoreApplication::applicationFilePath())
{
    setObjectName(QStringLiteral("TFormMainForm"));
    setWindowTitle(QStringLiteral("ZV - Skrytnik"));
    resize(964, 697);
    // FormActivate() clears this flag on its first run; until then closeEvent() lets the window go
    // without a question.
    m_state.firstActivation = true;
    m_state.loading = false;
    registerDefaultFormattedTexts();

    m_dbDialog = new TFormZmianaBazyDanych(this);

    m_timerFiltr = new QTimer(this);
    m_timerFiltr->setObjectName(QStringLiteral("TimerFiltr"));
    m_timerFiltr->setSingleShot(true);
    // The search waits for a pause in typing: changes at 0, 200 and 400 ms lead to one query at
    // 900 ms.
    m_timerFiltr->setInterval(500);
    connect(m_timerFiltr, &QTimer::timeout, this, &TFormMainForm::TimerFiltrTimer);
    m_timerInfo = new QTimer(this);
    m_timerInfo->setObjectName(QStringLiteral("TimerShowInfoDok"));
    m_timerInfo->setSingleShot(true);
    // Moving quickly through the list fills the information panel just for the row where the user
    // stops for 300 ms.
    m_timerInfo->setInterval(300);
    connect(m_timerInfo, &QTimer::timeout, this, &TFormMainForm::TimerShowInfoDokTimer);

    m_menus = std::make_unique<MainMenus>(menuBar(), this, m_gate);
    buildCentralArea();
    wireFrame();
    wireDocumentCommands();
    wireAttachments();
    wireFeatures();
    wireKeyboard();
    // The undo and trash entries reload the list through this callback and name the document to
    // select afterwards.
    m_trash = new TrashCommands(this, m_baza, statusBar(), m_menus->action(QStringLiteral("Cofnij1")),
                                m_menus->action(QStringLiteral("Kosz1")), m_gate,
                                [this](const QString& id) { OdswiezListe(false, id); });
    m_trashCleanup = new TrashCleanup(this);
    m_inbox = new InboxCommands(this, *m_menus, statusBar(), m_state, m_dm,
                                {[this](int group, const QString& id) { showDocumentOfGroup(group, id); },
                                 [this] { EdycjaDokumentu(); }, [this] { return selectedDocument(); },
                                 [this] { refreshKeepingSelection(); }});
    setAcceptDrops(true);
    PokazListe(QString());
}

TFormMainForm::~TFormMainForm() = default;

// The feature objects get callbacks for what the window does for them, such as reloading the list
// or telling the selected document. ReportCommands and PdfToJpegCommand need no member here: they
// are children of the window and deleted with it.
void TFormMainForm::wireFeatures()
{
    MainMenus& menus = *m_menus;
    new ReportCommands(this, menus, m_gate, m_baza, [this] { return selectedRows(); });
    new CsvExportCommands(this, menus, m_state, m_baza, [this] { return selectedRows(); });
    new HelpCommands(this, menus, m_state);
    new BackupCommands(this, menus, m_gate, m_state, m_dm,
                       {[this] { saveDictionaries(); }, [this] { keepSettings(); },
                        [this](const QString& path) { ZmienBaze(path); }});
    new PdfToJpegCommand(this, menus.action(QStringLiteral("KonwertujPDFdoJPEG1")), m_gate);
    // Needs the tool strip, and the mail command below needs the attachment panel, so
    // buildCentralArea() must have run before.
    m_imports = new ImportCommands(this, menus, m_tools->addXmlButton(), m_gate, m_state, m_dm, m_baza,
                                   {[this](const QString& id) { OdswiezListe(false, id); }, [this] { OdswiezDrzewo(); }});
    m_mail = new MailCommand(this, m_attachments->mailButton(), m_gate, m_state, m_baza,
                             [this] { return selectedDocument(); },
                             [this] { m_editing->runSettings(SettingsPage::Mail); });
    m_checkNotices = new BackgroundCheckNotices(m_dm, this);
    m_fileText = new FileTextReading(this, m_state, m_dm, m_baza, m_attachments);
    m_serverRefresh = new ServerRefresh(m_dm, m_state, [this] { refreshKeepingSelection(); }, this);
}

// --- The frame: where each panel sits ---

void TFormMainForm::buildCentralArea()
{
    // From top to bottom: the group strip, the progress strip and a tab page. On the page the tool
    // strip sits above a horizontal splitter with the category tree on the left; on its right a
    // second, vertical splitter holds the document list above the attachments.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelGlowny"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top = new GroupStrip(central);
    layout->addWidget(m_top);

    auto* progress = new QFrame(central);
    progress->setObjectName(QStringLiteral("PanelProgress"));
    // One pixel high, the strip is hardly seen at first. wireUpdateCheck() hands it, its label and
    // its bar to the update command.
    progress->setFixedHeight(1);
    auto* progressLabel = new QLabel(progress);
    progressLabel->setObjectName(QStringLiteral("LabelPobierzPlik"));
    auto* progressBar = new QProgressBar(progress);
    progressBar->setObjectName(QStringLiteral("AdvProgressPobierzPliki"));
    auto* progressLayout = new QHBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(progressLabel);
    progressLayout->addWidget(progressBar, 1);
    layout->addWidget(progress);
    m_progressStrip = progress;
    m_progressLabel = progressLabel;
    m_progressBar = progressBar;

    auto* pages = new QTabWidget(central);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabSheetLista"));
    pages->addTab(page, QStringLiteral("  Lista dokumentów  "));
    layout->addWidget(pages, 1);

    m_tools = new ListToolStrip(page);
    m_listPanel = new DocumentListPanel(m_baza, m_state, m_menus->columnMenu, page);
    m_listPanel->view()->setMinimumHeight(265);
    m_attachments = new AttachmentPanel(m_baza, m_state, m_gate, m_menus->columnMenu, m_menus->popupFiles, page);
    ProgramIcons::setButtonIcons(m_attachments, {
        {"ButtonDodaj", ProgramIcons::Id::AttachmentAdd},
        {"ButtonEdytuj", ProgramIcons::Id::AttachmentEdit},
        {"ButtonUsun", ProgramIcons::Id::AttachmentDelete},
        {"ButtonMail", ProgramIcons::Id::MailSend},
        {"ButtonExportPDF", ProgramIcons::Id::ExportPdf},
        {"ButtonPrzypisz", ProgramIcons::Id::FileOpen},
        {"ButtonSkanuj", ProgramIcons::Id::Scan},
        {"ButtonUsunPrzypisanie", ProgramIcons::Id::FileUnlink},
        {"ButtonPokaz", ProgramIcons::Id::Preview},
    });
    // The panel asks for the document when it needs one instead of keeping a pointer that a reload
    // of the list could make stale.
    m_attachments->setDocumentSource([this] { return selectedDocument(); });
    m_treePanel = new CategoryTreePanel(m_baza, m_state, page);

    auto* right = new QSplitter(Qt::Vertical, page);
    right->setObjectName(QStringLiteral("SplitterDokumenty"));
    right->addWidget(m_listPanel);
    right->addWidget(m_attachments);
    // Neither side can be dragged down to nothing, which fits the settings field below, where a
    // height of 0 means that none was set.
    right->setChildrenCollapsible(false);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    // The object holds a reference to the settings field, so a drag changes the settings at once
    // and the next keepSettings() writes the new height to the file.
    m_panelHeight = new PanelHeightMemory(right, m_state.settings.attachmentPanelHeight);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("SplitterKategorie"));
    split->addWidget(m_treePanel);
    split->addWidget(right);
    // Extra width goes to the right side; the tree keeps its own when the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 740});

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(m_tools);
    pageLayout->addWidget(split, 1);

    setCentralWidget(central);
}

void TFormMainForm::wireFrame()
{
    MainMenus& menus = *m_menus;
    connect(menus.open, &QAction::triggered, this, &TFormMainForm::Otwrz1Click);
    connect(menus.action(QStringLiteral("Koniec1")), &QAction::triggered, this, &QWidget::close);

    connect(m_top, &GroupStrip::groupChosen, this, &TFormMainForm::AdvComboBoxGrupyChange);
    // The program's folder is read-only when installed: new language lines go to the
    // user's configuration folder.
    connect(m_top, &GroupStrip::languageChosen, this,
            [this](const QString& code) { langAdmin().SetLanguage(m_state.configFolder, code); });
    m_gate.markUnbuilt(m_top->settingsButton());

    for (QToolButton* b : {m_tools->addButton(), m_tools->editButton(), m_tools->deleteButton()})
        m_gate.markUnbuilt(b);
    connect(m_tools->printButton(), &QToolButton::clicked, this, [this] {
        QToolButton* print = m_tools->printButton();
        // The point (0, height) is the button's lower left corner, so the menu hangs below it.
        // Opening it also makes ReportCommands enable its entries by the current counts.
        m_menus->popupPrint->popup(print->mapToGlobal(QPoint(0, print->height())));
    });
    connect(m_tools, &ListToolStrip::searchEdited, this, &TFormMainForm::ButtonedEditFiltrChange);
    connect(m_tools, &ListToolStrip::searchCleared, this, &TFormMainForm::ButtonedEditFiltrRightButtonClick);
    connect(m_tools, &ListToolStrip::searchSubmitted, this, [this] {
        // The search runs at once, so the pending timer is stopped; otherwise the same query would
        // run a second time.
        m_timerFiltr->stop();
        TimerFiltrTimer();
    });
    connect(m_tools->searchHelpButton(), &QToolButton::clicked, this, &TFormMainForm::Pomocdowyszukiwania);

    connect(m_treePanel, &CategoryTreePanel::entryChosen, this, &TFormMainForm::TreeViewKatChange);
    m_gate.markUnbuilt(m_treePanel->bindersButton());

    connect(m_listPanel, &DocumentListPanel::selectionChanged, this, &TFormMainForm::ListViewItemsSelectItem);
    // Sorting leaves the set of documents as it was, so this goes to showSortedList() and not to
    // PokazListe(), which would also add up the amounts again.
    connect(m_listPanel, &DocumentListPanel::sortChanged, this, &TFormMainForm::showSortedList);
    connect(m_listPanel, &DocumentListPanel::contextMenuAt, this,
            [this](const QPoint& pos) { m_menus->popupActions->popup(pos); });

    // Editing, copying and deleting are offered for one or more selected rows; the report on the
    // chosen document needs exactly one.
    for (QObject* c : std::initializer_list<QObject*>{m_tools->editButton(), menus.edit, menus.copy,
                                                      m_tools->deleteButton(), menus.remove})
        m_selectionRules.add(c, SelectionRules::SomeSelected);
    m_selectionRules.add(menus.reportOne, SelectionRules::OneSelected);
    for (QAction* a : menus.selected)
        m_selectionRules.add(a, SelectionRules::SomeSelected);
    for (QAction* a : menus.allOfList)
        m_selectionRules.add(a, SelectionRules::SomeListed);
}

// --- Start-up, opening and closing ---

bool TFormMainForm::event(QEvent* event)
{
    // The zero timer lets the event finish first. showEvent() may queue the same call, so the
    // start-up can be asked for more than once; FormActivate() does it a single time.
    if (event->type() == QEvent::WindowActivate && m_state.firstActivation)
        QTimer::singleShot(0, this, &TFormMainForm::FormActivate);
    return QMainWindow::event(event);
}

void TFormMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Platforms without window activation (offscreen) still get their start-up.
    if (m_state.firstActivation)
        QTimer::singleShot(0, this, &TFormMainForm::FormActivate);
}

// The real start-up, done once the window is on its way to the screen. The order matters: folders
// first, because the files read afterwards are found through them, then groups and columns, then
// the archive, and last what needs an open archive or the final window size.
void TFormMainForm::FormActivate()
{
    if (!m_state.firstActivation)
        return;
    // Cleared before the work begins: a dialog shown below runs its own event loop, in which a
    // second queued call could arrive.
    m_state.firstActivation = false;

    Folders::resolve(m_state, m_programFile);
    Folders::removeLeftovers(m_state);
    imageTools().setScratchFolder(m_state.configFolder);
    // A portable copy works with its own archive, as OtworzBaze() enforces, so opening another one
    // is not offered; backup and help are hidden too.
    m_menus->open->setVisible(!m_state.portable);
    m_menus->backup->setVisible(!m_state.portable);
    m_menus->help->setVisible(!m_state.portable);

    ArchiveSession::loadGroupsAndBinders(m_state, m_baza);
    fillGroupSelector();
    WczytajKolumny();
    WczytajKolumnyPlikow();
    m_attachments->setThumbnailFolder(m_state.thumbnailFolder);
    StartupTiming::mark("settings and columns read");

    const OpenOutcome result = ArchiveSession::repeatOpen([this](const QString& path) { return OtworzBaze(path); },
                                                          m_state.settings.databaseFile);
    // Given up, or nothing could be opened (already told): no window without an archive.
    if (result != OpenOutcome::Opened) {
        // Set before close(), so that closeEvent() neither asks nor saves; runSkrytnik() reads it
        // later for the exit code.
        m_abandoned = true;
        close();
        Q_EMIT applicationShouldEnd();
        return;
    }
    if (m_state.settings.maximiseAtStart)
        showMaximized();
    // After the maximised size has arrived.
    QTimer::singleShot(0, m_panelHeight, &PanelHeightMemory::restore);
    // Possible only now, since the update command gets paths that are known after the folders were
    // resolved.
    wireUpdateCheck();
    // After start-up has finished: the schedule and the query never hold it up.
    if (m_state.settings.checkNewVersion)
        QTimer::singleShot(0, this, [this] { m_update->runAutomatic(); });
    applyGroupKindControls();
    if (m_listPanel->view()->isEnabled())
        m_listPanel->view()->setFocus();
    StartupTiming::mark("archive open and list loaded");
    StartupTiming::markNextPaint(m_listPanel->view());
}

// Tries a path and asks for another until one connects or the user gives up. Opened means that the
// window already shows the archive; GivenUp comes from the dialog or from a portable archive that
// could not be created; Failed means an exception, already logged and told.
OpenOutcome TFormMainForm::OtworzBaze(const QString& givenPath)
{
    try {
        QString path = givenPath;
        // A portable copy ignores the given path: it uses its default archive and has it made from
        // the template if need be.
        if (m_state.portable) {
            path = Folders::defaultArchivePath(m_state);
            if (!ArchiveSession::ensureArchiveFile(path, m_state.databaseTemplate)) {
                UserDialogs::current().showMessage(kom("Nie można utworzyć bazy danych!!!") + QStringLiteral(":\n\n") + path);
                return OpenOutcome::GivenUp;
            }
        }
        for (;;) {
            // An empty path or a file that does not exist goes straight to the dialog, without an
            // error message.
            if (!path.isEmpty() && (QFileInfo(path).isFile() || ArchiveAddress::isServer(path))) {
                // Asked for files only, not for a server address; a path that comes back replaces
                // the given one for the rest of the opening.
                const QString taken = ArchiveAddress::isServer(path) ? QString() : m_imports->takeOverWindowsArchive(path);
                if (!taken.isEmpty())
                    path = taken;
                QString error;
                if (ArchiveSession::connect(m_dm, m_state, path, &error)) {
                    StartupTiming::mark("archive connected and checked");
                    break;
                }
                // After this message the dialog below follows, so a connection that failed leads
                // to a new choice.
                UserDialogs::current().showMessage(error);
            }
            m_dbDialog->setNewDatabasePath(Folders::defaultArchivePath(m_state));
            m_dbDialog->setDatabaseTemplate(m_state.databaseTemplate);
            if (m_dbDialog->runDialog() == -1)
                return OpenOutcome::GivenUp;
            // The chosen path goes through the loop from the top and is checked just like the
            // first one.
            path = m_dbDialog->chosenPath();
        }
        openConnected(path);
        return OpenOutcome::Opened;
    } catch (const std::exception& e) {
        return openFailed(m_state, givenPath, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return openFailed(m_state, givenPath, QString());
    }
}

// Brings the whole window over to the archive that was just connected. Also used by ZmienBaze() to
// return to the previous archive, so it must work on a window that is already filled.
void TFormMainForm::openConnected(const QString& path)
{
    // While this is set, filling the tree and the list sets off no handler that would query or
    // start timers, and ServerRefresh puts off its refresh.
    m_state.loading = true;
    ArchiveSession::adopt(m_state, m_baza, path);
    fillGroupSelector();
    m_tools->addXmlButton()->setVisible(m_baza.currentType() == GroupType::Customs);
    m_listPanel->forgetColumns();
    StartupTiming::mark("groups read");
    PokazListe(QString());
    StartupTiming::mark("list loaded");
    m_treePanel->refill();
    StartupTiming::mark("category tree filled");
    // Cleared after the tree has been filled; from here on the user's choices count again.
    m_state.loading = false;
    keepSettings();   // the archive opened last
    Folders::removeLeftovers(m_state);   // the archive's folder holds its own Temp and Podglad
    setWindowTitle(ArchiveSession::caption(m_state));
    applyGroupKindControls();
    // A check of the archive left before is of no use now.
    m_checkNotices->archiveOpened(m_state.settingsFile, path);
    m_fileText->start();
    m_serverRefresh->archiveOpened();
    // An undo offered earlier belongs to the archive that was left.
    if (m_trash)
        m_trash->forget();
    if (m_trashCleanup) {
        // A cleanup still running for the previous archive is stopped before one starts with the
        // new path and password.
        m_trashCleanup->stop();
        m_trashCleanup->start(path, m_dm.serverPassword(), m_state, m_state.settings.trashDays);
    }
    if (m_inbox)
        m_inbox->start();
}

void TFormMainForm::showDocumentOfGroup(int group, const QString& id)
{
    QComboBox* groups = m_top->groups();
    const int index = groups->findData(group);
    // Changing the index is what switches the group, through AdvComboBoxGrupyChange(). A group
    // missing from the selector gives index -1 and the current group stays.
    if (group != m_state.currentGroup() && index >= 0)
        groups->setCurrentIndex(index);
    // The switch of group reloads the list without a selection, so the document is selected by
    // this second reload.
    OdswiezListe(false, id);
}

void TFormMainForm::offerUndo(const QString& operation)
{
    m_trash->offer(operation);
}

void TFormMainForm::Otwrz1Click()
{
    // With an empty path OtworzBaze() shows its dialog at once, unless the copy is portable.
    ZmienBaze(QString());
}

void TFormMainForm::saveDictionaries()
{
    ArchiveSession::writeBinders(m_state, m_baza.groups);
    m_baza.groups.write(m_state.groupFile);
}

// Changes the archive while the program runs. Groups and binders are written first, because
// opening another archive reads them anew.
void TFormMainForm::ZmienBaze(const QString& path)
{
    saveDictionaries();
    // Remembered before the attempt. Say A is open, B fails to connect and the user then gives up:
    // nothing is connected, so A is opened again. Giving up with A still connected changes
    // nothing.
    const QString previous = m_dm.isConnected() ? m_dm.path() : QString();
    const OpenOutcome result = ArchiveSession::repeatOpen([this](const QString& p) { return OtworzBaze(p); }, path);
    // A failed attempt closes the archive that was open; giving up must leave the
    // program working on that archive, not on none.
    if (result != OpenOutcome::Opened && !m_dm.isConnected() && !previous.isEmpty() && ArchiveSession::connect(m_dm, m_state, previous))
        openConnected(previous);
}

// The constructor already comes here through PokazListe(), before FormActivate() has resolved the
// folders; with no settings file known, nothing is written.
void TFormMainForm::keepSettings()
{
    // Settings changed by use (the group, the sort, the archive) are kept at once, so
    // a crash or a kill loses none of them; the close writes them again.
    if (!m_state.settingsFile.isEmpty())
        m_state.settings.write(m_state.settingsFile);
}

// Saves everything that is kept between runs and then clears up. Files that could not be written
// are collected and told in one message at the end, so one failure does not stop the other steps.
// Returns true when that list is empty.
bool TFormMainForm::saveAtClose()
{
    QStringList failed = writeSettingsFiles(m_state, m_baza.groups);
    ZapiszKolumny();
    ZapiszKolumnyPlikow();
    // What is still held goes, unless a document took it in meanwhile.
    m_attachmentCommands->DisposeHeld(m_cutFile, m_detachedAttachment);
    Folders::removeLeftovers(m_state);
    // Comes after the held files and leftovers are gone, as a folder may be empty only then.
    Folders::removeOwnEmptyFolders(m_state);
    if (!failed.isEmpty())
        UserDialogs::current().showMessage(kom("Nie można zapisać pliku") + QStringLiteral(":\n\n") +
                                           failed.join(QChar('\n')));
    return failed.isEmpty();
}

void TFormMainForm::closeEvent(QCloseEvent* event)
{
    // Nothing was set up (or start-up gave up): nothing to ask and nothing to keep.
    if (m_abandoned || m_state.firstActivation || m_state.settingsFile.isEmpty()) {
        event->accept();
        return;
    }
    // Anything but a clear yes, such as closing the question itself, keeps the window open.
    if (UserDialogs::current().ask(kom("Czy chcesz zamknąć program?"), kom("Pytanie")) != UserDialogs::Yes) {
        event->ignore();
        return;
    }
    // The timers and the reading of file texts stop before the saving, so that neither starts new
    // work on a window that is closing. This happens after the yes: a refused close leaves them
    // running.
    m_timerFiltr->stop();
    m_timerInfo->stop();
    m_fileText->stop();
    // A file that could not be written is told to the user but does not keep the window open.
    saveAtClose();
    event->accept();
}

void TFormMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here; a drag without files or addresses
    // is left alone.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMainForm::dropEvent(QDropEvent* event)
{
    const QStringList files = FileChoice::localFiles(event->mimeData());
    // The drag is answered before the import begins, so the program it came from does not wait for
    // the import.
    event->acceptProposedAction();
    m_imports->filesDropped(files);
}

// --- Groups ---

void TFormMainForm::fillGroupSelector()
{
    QComboBox* groups = m_top->groups();
    // Clearing and refilling would otherwise report new indexes, and AdvComboBoxGrupyChange()
    // would take them for choices of the user.
    const QSignalBlocker block(groups);
    groups->clear();
    // Each entry carries its group code as data, because hidden groups make position and code
    // differ.
    for (const DA_Grupa& g : m_baza.groups.visibleGroups())
        groups->addItem(GroupList::displayName(g), g.code);
    const int index = groups->findData(m_state.currentGroup());
    // A current group that is not among the visible ones gives -1, and the first entry is shown
    // instead.
    groups->setCurrentIndex(index >= 0 ? index : 0);
    m_gate.enableIf(m_menus->import, m_state.currentGroup() < 6);
}

void TFormMainForm::applyGroupKindControls()
{
    // The import entry and the binders belong to the general kinds of group. The button for adding
    // XML files is the opposite case: OdswiezListe() shows it for customs groups.
    const bool general = m_baza.currentType() != GroupType::Customs;
    m_gate.enableIf(m_menus->import, general);
    m_treePanel->bindersButton()->setVisible(general);
}

// Switches to the chosen group: saves the old column layouts, sets the group, loads new layouts if
// the stored type differs, then resets the filter and reloads list and tree.
void TFormMainForm::AdvComboBoxGrupyChange(int index)
{
    if (m_state.loading || index < 0)
        return;
    // Must come before setCurrentGroup(), so that the widths and order on the screen are kept for
    // the type they belong to.
    ZapiszKolumny();
    ZapiszKolumnyPlikow();
    // Stored types, not kinds: each stored type number has its own column layout.
    const int oldType = m_baza.currentStoredType();
    m_state.setCurrentGroup(m_top->groups()->itemData(index).toInt());
    keepSettings();
    const int newType = m_baza.currentStoredType();
    m_treePanel->bindersButton()->setVisible(m_baza.currentType() != GroupType::Customs);
    if (oldType != newType) {
        // Rows of the old type must not be shown under the new type's columns, so the model is
        // emptied and reloaded before the next query fills it.
        m_baza.columns.clear();
        WczytajKolumny();
        WczytajKolumnyPlikow();
        m_baza.items.records.clear();
        m_baza.items.order.clear();
        m_baza.items.procedures.clear();
        m_baza.items.operations.clear();
        m_listPanel->model()->reload();
        m_listPanel->forgetColumns();
    }
    ArchiveSession::readBinders(m_state, m_baza.groups);
    // The search box keeps its text; the new group is searched again when it changes.
    m_baza.items.filter = DA_Filtr{};
    OdswiezListe(true, QString());
    m_treePanel->refill();
    if (m_listPanel->view()->isEnabled())
        m_listPanel->view()->setFocus();
    applyGroupKindControls();
}

// --- Category tree ---

void TFormMainForm::TreeViewKatChange(FilterKind kind, const QString& value, const QString& parentName)
{
    if (m_state.loading)
        return;
    // Kind and value are replaced but the search text stays, so a tree choice and a search narrow
    // the list together.
    DA_Filtr& filter = m_baza.items.filter;
    filter.kind = kind;
    filter.value = value;
    // Without a parent name the binder set earlier stays in the filter.
    if (!parentName.isEmpty())
        filter.binder = parentName;
    OdswiezListe(false, QString());
}

void TFormMainForm::OdswiezDrzewo()
{
    m_treePanel->rebuild();
    // The binders the tree shows are the ones the red rows are measured against.
    m_listPanel->model()->bindersChanged();
}

void TFormMainForm::wireUpdateCheck()
{
    // The command is created once; a second one would run the check twice for one click.
    if (m_update)
        return;
    // The values are copied here, so the call has to wait until FormActivate() has filled in the
    // settings file.
    UpdateEnvironment env;
    env.settingsFile = m_state.settingsFile;
    env.runningVersion = m_state.version;
    env.portable = m_state.portable;
    env.programFile = m_programFile;
    env.updateFile = PortableAdmin::instance().updateFile();
    m_update = new UpdateCommand(env, m_progressStrip, m_progressLabel, m_progressBar, this);
    QAction* check = m_menus->action(QStringLiteral("Sprawdczyjestnowawersja1"));
    m_gate.provide(check);
    connect(check, &QAction::triggered, m_update, &UpdateCommand::runMenuCommand);
}

// --- Document list ---

void TFormMainForm::OdswiezListe(bool rebuildEntries, const QString& selectId)
{
    m_tools->addXmlButton()->setVisible(m_baza.currentType() == GroupType::Customs);
    // A result of 0 means that the query failed. With no archive connected nothing is read, and
    // that does not count as a failure.
    const bool read = !m_dm.isConnected() || m_baza.RunListQuery(rebuildEntries) != 0;
    // The list is shown even after a failed read, and the message follows, so the user sees the
    // rows it speaks of.
    PokazListe(selectId);
    if (!read)
        UserDialogs::current().showMessage(kom("Nie udało się odczytać dokumentów z bazy danych; lista może być niepełna.") +
                                           QStringLiteral("\n\n") + m_baza.lastError());
}

// Shows the records held in memory without asking the database, then writes their number and the
// sum of their amounts into the summary line.
void TFormMainForm::PokazListe(const QString& selectId)
{
    showSortedList(selectId);
    double total = 0.0;
    Amounts::NumberReader numbers;
    // The sum covers all the records of the list, not just the selected ones.
    for (const DA_Item& item : m_baza.items.records)
        total += numbers.read(item.value);
    m_tools->summary()->setText(ListSummary::summaryLine(m_baza.items.size(), total));
}

// Rebuilds the list on the screen and selects the given document if it is there. Also reached
// directly when the user changes the sort order.
void TFormMainForm::showSortedList(const QString& selectId)
{
    keepSettings();   // the sort order is kept in the settings
    // Nothing is selected until the list is shown again.
    m_selectionRules.apply(0, m_baza.items.size());
    m_gate.enableIf(m_attachments->addButton(), false);
    m_gate.enableIf(m_tools->printButton(), true);

    m_listPanel->reload();
    // A successful selection updates the information panel through the selection handler and its
    // timer. If nothing was selected, no such signal can be counted on, so the panel is brought up
    // to date here.
    if (!m_listPanel->selectDocument(selectId))
        TimerShowInfoDokTimer();
}

QList<int> TFormMainForm::selectedRows() const
{
    return m_listPanel->selectedRows();
}

QStringList TFormMainForm::selectedIds() const
{
    return m_listPanel->selectedIds();
}

DA_Item* TFormMainForm::selectedDocument()
{
    return m_listPanel->selectedDocument();
}

void TFormMainForm::ListViewItemsSelectItem()
{
    if (m_state.loading)
        return;
    m_timerInfo->stop();
    // Menus and buttons follow the selection at once; just the details of the document wait for
    // the timer.
    m_selectionRules.apply(selectedRows().size(), m_baza.items.size());
    m_timerInfo->start();
    m_attachments->documentSelectionChanged();
}

// Reloads the list after a change from outside, such as another user's save on the server. The
// selection is remembered by id, since row numbers may shift; of several selected documents the
// first is selected again.
void TFormMainForm::refreshKeepingSelection()
{
    const QStringList selected = m_listPanel->selectedIds();
    OdswiezListe(false, selected.isEmpty() ? QString() : selected.first());
}

void TFormMainForm::ZapiszKolumny()
{
    m_listPanel->saveColumns();
}

void TFormMainForm::WczytajKolumny()
{
    m_listPanel->loadColumns();
}

// --- Search box and information panel ---

void TFormMainForm::ButtonedEditFiltrChange()
{
    m_timerFiltr->stop();
    m_timerFiltr->start();
}

void TFormMainForm::TimerFiltrTimer()
{
    m_timerFiltr->stop();
    // Only the text of the filter changes here, so the entry chosen in the tree still applies.
    m_baza.items.filter.searchText = m_tools->search()->text();
    OdswiezListe(false, QString());
}

void TFormMainForm::ButtonedEditFiltrRightButtonClick()
{
    m_tools->search()->clear();
    // If the filter holds no text, the typed text was never searched for and the list is already
    // right, so the query is spared.
    if (m_baza.items.filter.searchText.isEmpty())
        return;
    m_baza.items.filter.searchText.clear();
    OdswiezListe(false, QString());
}

void TFormMainForm::Pomocdowyszukiwania()
{
    UserDialogs::current().showMessage(QStringLiteral(
        "Wyszukiwanie odbywa się jednocześnie we wszystkich polach np. Nr dokumentu, Odbiorca itp.\n\n"
        "Wpisując np. ciąg znaków 4000 2018 program wyszuka dokumenty z procedurą 4000 z roku 2018."));
}

// Fills the information panel for the document selected now, not for the one that was selected
// when the timer started.
void TFormMainForm::TimerShowInfoDokTimer()
{
    m_timerInfo->stop();
    // May be null when nothing is selected; it is passed on like that, so the calls below have to
    // cope with null.
    DA_Item* doc = selectedDocument();
    m_attachments->showDocument(doc, ListSummary::infoTitle(doc, m_baza.currentType() == GroupType::Customs));
    m_fileText->showHit(doc);
}

// --- Attachment list ---

void TFormMainForm::FillFilesList(DA_Item* document)
{
    m_attachments->fill(document);
}

void TFormMainForm::ZapiszKolumnyPlikow()
{
    m_attachments->saveColumns();
}

void TFormMainForm::WczytajKolumnyPlikow()
{
    m_attachments->loadColumns();
}

// --- The feature objects, as the window's users reach them ---

void TFormMainForm::ButtonMailClick()
{
    // This method and the ones after it use the feature objects unchecked, so they need
    // wireFeatures() to have run.
    m_mail->run();
}

TFormSendMail* TFormMainForm::mailDialog() const
{
    return m_mail->dialog();
}

BackgroundCheck* TFormMainForm::backgroundCheck() const
{
    return m_checkNotices->check();
}

FileTextStatus* TFormMainForm::fileTextStatus() const
{
    return m_fileText->status();
}

FileTextWorker* TFormMainForm::fileTextWorker() const
{
    return m_fileText->worker();
}

void TFormMainForm::wakeFileTextReading()
{
    m_fileText->wake();
}
