#include "ui/main/TFormMainForm.h"

#include "app/ArchiveSession.h"
#include "config/Folders.h"
#include "config/Groups.h"
#include "config/ProgramState.h"
#include "base/UserDialogs.h"
#include "db/ArchiveDatabase.h"
#include "db/Columns.h"
#include "db/CsvExport.h"
#include "db/DocumentStore.h"
#include "import/CustomsXmlImport.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/TFormOProgramie.h"
#include "ui/dialogs/TFormZmianaBazyDanych.h"
#include "ui/main/DocumentListModel.h"
#include "ui/main/FilesListModel.h"
#include "ui/main/ListSummary.h"

#include "base/IniFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <exception>

namespace {

// Data kept on each tree node: copies of its entry, so the node outlives the entry list.
enum TreeRole { KindRole = Qt::UserRole, ValueRole, NameRole, ParentNameRole };

QString kom(const char* text)
{
    return GetText(QStringLiteral("KOM"), QString::fromUtf8(text));
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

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

QIcon searchIcon(bool holdsText)
{
    const QIcon themed = QIcon::fromTheme(holdsText ? QStringLiteral("edit-clear") : QStringLiteral("edit-find"));
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(holdsText ? QStyle::SP_LineEditClearButton
                                                         : QStyle::SP_FileDialogContentsView);
}

int typeIndex(int groupType)
{
    return groupType == 2 ? 1 : 0;
}

} // namespace

TFormMainForm::TFormMainForm(ProgramState& state, TBazaDM& dm, DA_Baza& baza, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_dm(dm), m_baza(baza),
      m_programFile(QCoreApplication::applicationFilePath())
{
    setObjectName(QStringLiteral("TFormMainForm"));
    setWindowTitle(QStringLiteral("ZV - Skrytnik"));
    resize(964, 697);
    m_state.firstActivation = true;
    m_state.loading = false;
    registerDefaultFormattedTexts();

    m_model = new DocumentListModel(m_baza, this);
    m_filesModel = new FilesListModel(this);
    m_dbDialog = new TFormZmianaBazyDanych(this);

    m_timerFiltr = new QTimer(this);
    m_timerFiltr->setObjectName(QStringLiteral("TimerFiltr"));
    m_timerFiltr->setSingleShot(true);
    m_timerFiltr->setInterval(500);
    connect(m_timerFiltr, &QTimer::timeout, this, &TFormMainForm::TimerFiltrTimer);
    m_timerInfo = new QTimer(this);
    m_timerInfo->setObjectName(QStringLiteral("TimerShowInfoDok"));
    m_timerInfo->setSingleShot(true);
    m_timerInfo->setInterval(300);
    connect(m_timerInfo, &QTimer::timeout, this, &TFormMainForm::TimerShowInfoDokTimer);

    buildMenus();
    buildCentralArea();
    wireDocumentCommands();
    wireReports();
    setAcceptDrops(true);
    PokazListe(QString());
}

TFormMainForm::~TFormMainForm() = default;

// --- Building the window ---

QAction* TFormMainForm::entry(QMenu* menu, const char* name, const QString& text, bool built)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!built)
        markUnbuilt(a);
    return a;
}

void TFormMainForm::markUnbuilt(QObject* control)
{
    m_unbuilt.insert(control);
    enableIf(control, false);
}

void TFormMainForm::enableIf(QObject* control, bool on)
{
    // The rule's own answer stays readable even while the command is not available yet.
    control->setProperty("ruleEnabled", on);
    const bool effective = on && !m_unbuilt.contains(control);
    if (auto* a = qobject_cast<QAction*>(control))
        a->setEnabled(effective);
    else if (auto* w = qobject_cast<QWidget*>(control))
        w->setEnabled(effective);
}

void TFormMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("Plik"));
    file->setObjectName(QStringLiteral("Plik1"));
    m_actOpen = entry(file, "Otwrz1", QStringLiteral("Zmień bazę danych..."), true);
    connect(m_actOpen, &QAction::triggered, this, &TFormMainForm::Otwrz1Click);
    QMenu* backup = file->addMenu(QStringLiteral("Bezpieczeństwo danych"));
    backup->setObjectName(QStringLiteral("Backup1Menu"));
    m_actBackup = backup->menuAction();
    m_actBackup->setObjectName(QStringLiteral("Backup1"));
    entry(backup, "Utwrzkopi1", QStringLiteral("Utwórz kopię..."), false);
    entry(backup, "Odtwrzdanezkopii1", QStringLiteral("Odtwórz dane z kopii..."), false);
    QMenu* import = file->addMenu(QStringLiteral("Importuj dane"));
    import->setObjectName(QStringLiteral("Importdanych1Menu"));
    m_actImport = import->menuAction();
    m_actImport->setObjectName(QStringLiteral("Importdanych1"));
    markUnbuilt(m_actImport);
    entry(import, "ZprogramuMirovex1", QStringLiteral("Z programu Mirovex"), false);
    QMenu* exportMenu = file->addMenu(QStringLiteral("Eksportuj dane"));
    exportMenu->setObjectName(QStringLiteral("Eksportujdane1"));
    QMenu* csv = exportMenu->addMenu(QStringLiteral("Do formatu CSV"));
    csv->setObjectName(QStringLiteral("DoformatuCSV1"));
    QAction* csvAll = entry(csv, "CSVWszystkiezlisty1", QStringLiteral("Wszystkie z listy"), true);
    connect(csvAll, &QAction::triggered, this, &TFormMainForm::EksportujDoCSV);
    QAction* csvSelected = entry(csv, "CSVZaznaczonedokumenty1", QStringLiteral("Wszystkie zaznaczone"), true);
    connect(csvSelected, &QAction::triggered, this, &TFormMainForm::CSVZaznaczonedokumenty1Click);
    file->addSeparator();
    QAction* quit = entry(file, "Koniec1", QStringLiteral("Zakończ"), true);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("Edycja"));
    edit->setObjectName(QStringLiteral("Edycja1"));
    entry(edit, "Dodajnowy1", QStringLiteral("Dodaj nowy..."), false);
    m_actEdit = entry(edit, "Edytuj1", QStringLiteral("Edytuj..."), false);
    m_actCopy = entry(edit, "Utwrzkopibezzacznikw1", QStringLiteral("Utwórz kopię (bez załączników)"), false);
    m_actDelete = entry(edit, "Usun1", QStringLiteral("Usuń"), false);
    edit->addSeparator();
    entry(edit, "Utwrzsowniksegre1", QStringLiteral("Aktualizuj słownik segregatorów i teczek na podstawie wpisów"), false);
    edit->addSeparator();
    entry(edit, "KonwertujPDFdoJPEG1", QStringLiteral("Konwertuj plik PDF do formatu JPEG"), false);

    QMenu* print = bar->addMenu(QStringLiteral("Wydruk"));
    print->setObjectName(QStringLiteral("Wydruk1"));
    QMenu* details = print->addMenu(QStringLiteral("Raport Szczegóły"));
    details->setObjectName(QStringLiteral("RaportSzczegoly1"));
    m_actReportOne = entry(details, "RaportSzczegolyWybrany1", QStringLiteral("Wybrany"), false);
    m_allOfListActions << entry(details, "RaportSzczegolyWszystkie1", QStringLiteral("Wszystkie z listy"), false);
    m_selectedActions << entry(details, "RaportSzczegolyZaznaczone1", QStringLiteral("Wszystkie zaznaczone"), false);
    QMenu* listReport = print->addMenu(QStringLiteral("Raport Lista"));
    listReport->setObjectName(QStringLiteral("RaportLista1"));
    QMenu* listAll = listReport->addMenu(QStringLiteral("Wszystkie z listy"));
    listAll->setObjectName(QStringLiteral("RaportListaWszystkie1"));
    entry(listAll, "RaportListaWszystkiePionowy1", QStringLiteral("Układ Pionowy"), false);
    entry(listAll, "RaportListaWszystkiePoziomy1", QStringLiteral("Układ Poziomy"), false);
    QMenu* listSelected = listReport->addMenu(QStringLiteral("Wszystkie zaznaczone"));
    listSelected->setObjectName(QStringLiteral("RaportListaZaznaczone1"));
    entry(listSelected, "RaportListaZaznaczonePionowy1", QStringLiteral("Układ Pionowy"), false);
    entry(listSelected, "RaportListaZaznaczonePoziomy1", QStringLiteral("Układ Poziomy"), false);
    m_allOfListActions << listAll->menuAction() << csvAll;
    m_selectedActions << listSelected->menuAction() << csvSelected;
    markUnbuilt(listAll->menuAction());
    markUnbuilt(listSelected->menuAction());

    QMenu* settings = bar->addMenu(QStringLiteral("Ustawienia"));
    settings->setObjectName(QStringLiteral("Ustawienia1"));
    entry(settings, "Ustawieniaprogramu1", QStringLiteral("Ustawienia programu..."), false);

    QMenu* help = bar->addMenu(QStringLiteral("Pomoc"));
    help->setObjectName(QStringLiteral("Pomoc1"));
    m_actHelp = entry(help, "Pomocdoprogramu1", QStringLiteral("Pomoc do programu"), true);
    connect(m_actHelp, &QAction::triggered, this, [this] { openProgramFile(QStringLiteral("mx.chm")); });
    QAction* pdfHelp = entry(help, "PomocformatPDF1", QStringLiteral("Pomoc [format PDF]"), true);
    connect(pdfHelp, &QAction::triggered, this, [this] { openProgramFile(QStringLiteral("help.pdf")); });
    help->addSeparator();
    entry(help, "Sprawdczyjestnowawersja1", QStringLiteral("Sprawdź, czy jest nowa wersja"), false);
    help->addSeparator();
    QAction* about = entry(help, "Oprogramie1", QStringLiteral("O programie ..."), true);
    connect(about, &QAction::triggered, this, &TFormMainForm::Oprogramie1Click);

    // Pop-up menus; their commands come with the document and attachment commands.
    m_popupActions = new QMenu(this);
    m_popupActions->setObjectName(QStringLiteral("PopupMenuAkcje"));
    for (const char* text : {"Dodaj nowy", "Edytuj", "Utwórz kopię (bez załączników)", "Usuń", "Dodaj załącznik"})
        markUnbuilt(m_popupActions->addAction(QString::fromUtf8(text)));
    m_popupActions->addSeparator();
    for (const char* text : {"Kopiuj", "Przenieś do grupy", "Przenieś do segregatora/teczki", "Segregatory"})
        markUnbuilt(m_popupActions->addAction(QString::fromUtf8(text)));

    m_popupFiles = new QMenu(this);
    m_popupFiles->setObjectName(QStringLiteral("PopupMenuAkcjeZalacznik"));
    markUnbuilt(m_popupFiles->addAction(QStringLiteral("Wytnij plik i wklej go do tego dokumentu jako nowy załącznik")));
    m_popupFiles->addSeparator();
    markUnbuilt(m_popupFiles->addAction(QStringLiteral("Wytnij plik")));
    markUnbuilt(m_popupFiles->addAction(QStringLiteral("Wklej wycięty plik do wybranego załącznika")));
    m_popupFiles->addSeparator();
    markUnbuilt(m_popupFiles->addAction(QStringLiteral("Wypnij załącznik")));
    markUnbuilt(m_popupFiles->addAction(QStringLiteral("Wstaw wypięty załącznik do wybranego dokumentu")));

    m_popupPrint = new QMenu(this);
    m_popupPrint->setObjectName(QStringLiteral("PopupMenuWydruk"));
    for (const char* text : {"Wybrany dokument", "Wszystkie z listy", "Wszystkie zaznaczone"})
        markUnbuilt(m_popupPrint->addAction(QString::fromUtf8(text)));

    auto* treeMenu = new QMenu(this);
    treeMenu->setObjectName(QStringLiteral("PopupMenuKategoryTree"));

    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("PopupMenuShowKolumny"));
}

QWidget* TFormMainForm::buildTopStrip()
{
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("PanelTop"));
    strip->setFixedHeight(57);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    strip->setPalette(pal);

    auto* title = new QLabel(QStringLiteral("Skrytnik:"), strip);
    title->setObjectName(QStringLiteral("LabelTytul"));
    QFont titleFont(QStringLiteral("serif"));
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    title->setFont(titleFont);

    m_groups = new QComboBox(strip);
    m_groups->setObjectName(QStringLiteral("AdvComboBoxGrupy"));
    m_groups->setEditable(false);
    m_groups->setMinimumWidth(260);
    QFont big = m_groups->font();
    big.setPixelSize(16);
    m_groups->setFont(big);
    connect(m_groups, &QComboBox::currentIndexChanged, this, &TFormMainForm::AdvComboBoxGrupyChange);

    auto* settings = new QToolButton(strip);
    settings->setObjectName(QStringLiteral("SpeedButton5"));
    settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    settings->setToolTip(QStringLiteral("Ustawienia programu"));
    markUnbuilt(settings);

    // Language flags: kept hidden; texts already on screen would not follow a switch.
    auto* flags = new QWidget(strip);
    flags->setObjectName(QStringLiteral("PanelFlagi"));
    auto* flagLayout = new QHBoxLayout(flags);
    flagLayout->setContentsMargins(0, 0, 0, 0);
    for (auto [name, code] : {std::pair{"Image2", "PL"}, std::pair{"Image3", "EN"}}) {
        auto* flag = toolButton(flags, name, QString::fromLatin1(code));
        const QString lang = QString::fromLatin1(code);
        connect(flag, &QToolButton::clicked, this, [this, lang] { langAdmin().SetLanguage(m_state.programFolder, lang); });
        flagLayout->addWidget(flag);
    }
    flags->hide();

    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(m_groups);
    layout->addWidget(settings);
    layout->addStretch();
    layout->addWidget(flags);
    return strip;
}

QWidget* TFormMainForm::buildToolStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelNarzedzia"));
    m_summary = new QLabel(strip);
    m_summary->setObjectName(QStringLiteral("PanelPodsumowanie"));
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_summary->setContentsMargins(0, 0, 30, 0);

    m_btnAdd = toolButton(strip, "SpeedButtonDodajForm", QStringLiteral("Dodaj"));
    m_btnAddXml = toolButton(strip, "SpeedButtonDodajXML", QStringLiteral("Dodaj XML"));
    m_btnEdit = toolButton(strip, "SpeedButtonEdytuj", QStringLiteral("Edytuj"));
    m_btnDelete = toolButton(strip, "SpeedButtonUsun", QStringLiteral("Usuń"));
    m_btnPrint = toolButton(strip, "SpeedButtonWydruk", QStringLiteral("Wydruk"));
    markUnbuilt(m_btnAdd);
    connect(m_btnAddXml, &QToolButton::clicked, this, &TFormMainForm::SpeedButtonDodajXMLClick);
    markUnbuilt(m_btnEdit);
    markUnbuilt(m_btnDelete);
    m_btnAddXml->hide();
    connect(m_btnPrint, &QToolButton::clicked, this,
            [this] { m_popupPrint->popup(m_btnPrint->mapToGlobal(QPoint(0, m_btnPrint->height()))); });

    m_search = new QLineEdit(strip);
    m_search->setObjectName(QStringLiteral("ButtonedEditFiltr"));
    m_search->setMinimumWidth(220);
    m_search->setPlaceholderText(QStringLiteral("Szukaj"));
    m_searchButton = m_search->addAction(searchIcon(false), QLineEdit::TrailingPosition);
    m_searchButton->setObjectName(QStringLiteral("ButtonedEditFiltrRightButton"));
    connect(m_searchButton, &QAction::triggered, this, &TFormMainForm::ButtonedEditFiltrRightButtonClick);
    connect(m_search, &QLineEdit::textChanged, this, &TFormMainForm::ButtonedEditFiltrChange);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_timerFiltr->stop();
        TimerFiltrTimer();
    });
    auto* help = toolButton(strip, "SpeedButton3", QStringLiteral("?"));
    help->setToolTip(QStringLiteral("Pomoc do wyszukiwania"));
    connect(help, &QToolButton::clicked, this, &TFormMainForm::Pomocdowyszukiwania);

    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_summary, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnAdd, m_btnAddXml, m_btnEdit, m_btnDelete, m_btnPrint, m_search, help})
        layout->addWidget(w);
    return strip;
}

QWidget* TFormMainForm::buildCategoryPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("PanelKategorie"));
    m_tree = new QTreeWidget(pane);
    m_tree->setObjectName(QStringLiteral("TreeViewKat"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(false);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeViewKatChange(current); });

    auto* refresh = new QPushButton(QStringLiteral("Odśwież"), pane);
    refresh->setObjectName(QStringLiteral("SpeedButtonOdswiez"));
    connect(refresh, &QPushButton::clicked, this, &TFormMainForm::OdswiezDrzewo);
    m_btnManageBinders = new QPushButton(QStringLiteral("Zarządzaj ..."), pane);
    m_btnManageBinders->setObjectName(QStringLiteral("SpeedButtonSegregatoryEdytuj"));
    markUnbuilt(m_btnManageBinders);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addWidget(m_btnManageBinders);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    return pane;
}

QWidget* TFormMainForm::buildDocumentPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelDokumenty"));
    m_docTitle = new QLabel(panel);
    m_docTitle->setObjectName(QStringLiteral("AdvPanelDokTitle"));
    m_docTitle->setTextFormat(Qt::RichText);
    m_docTitle->setAutoFillBackground(true);
    m_docTitle->setMinimumHeight(24);

    m_files = new QTableView(panel);
    m_files->setObjectName(QStringLiteral("ListViewPliki"));
    m_files->setModel(m_filesModel);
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
    connect(fh, &QHeaderView::sectionClicked, this, &TFormMainForm::ListViewPlikiColumnClick);
    connect(fh, &QHeaderView::customContextMenuRequested, this, &TFormMainForm::ListViewPlikiColumnRightClick);
    connect(fh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_syncingFileHeader && size > 0 && logical < m_filesModel->columns().size())
            m_filesModel->columns()[logical].width = size;
    });
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMainForm::ListViewPlikiSelectItem);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_files, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupFiles->popup(m_files->viewport()->mapToGlobal(pos)); });
    applyFileColumnWidths();

    m_panelAction = new QWidget(panel);
    m_panelAction->setObjectName(QStringLiteral("PanelAction"));
    auto* caption = new QLabel(QStringLiteral("<b>Załączniki</b>"), m_panelAction);
    m_attAdd = pushButton(m_panelAction, "ButtonDodaj", QString(), QStyle::SP_FileDialogNewFolder, QStringLiteral("Dodaj załącznik"));
    m_attEdit = pushButton(m_panelAction, "ButtonEdytuj", QString(), QStyle::SP_FileDialogDetailedView, QStringLiteral("Edytuj załącznik"));
    m_attDelete = pushButton(m_panelAction, "ButtonUsun", QString(), QStyle::SP_TrashIcon, QStringLiteral("Usuń załącznik"));
    m_attMail = pushButton(m_panelAction, "ButtonMail", QStringLiteral("Wyślij pocztą e-mail"), QStyle::SP_ArrowForward);
    m_attExportPdf = pushButton(m_panelAction, "ButtonExportPDF", QStringLiteral("Eksportuj jako PDF"), QStyle::SP_FileIcon);
    m_attExportPdf->hide();

    m_panelFileActions = new QWidget(m_panelAction);
    m_panelFileActions->setObjectName(QStringLiteral("PanelPanelAkcjiZalacznik"));
    auto* fileCaption = new QLabel(QStringLiteral("<b>Pliki załącznika</b>"), m_panelFileActions);
    m_fileAssign = pushButton(m_panelFileActions, "ButtonPrzypisz", QString(), QStyle::SP_DirOpenIcon, QStringLiteral("Wybierz plik z dysku"));
    m_fileScan = pushButton(m_panelFileActions, "ButtonSkanuj", QString(), QStyle::SP_DesktopIcon, QStringLiteral("Skanuj plik"));
    m_fileRemove = pushButton(m_panelFileActions, "ButtonUsunPrzypisanie", QString(), QStyle::SP_DialogDiscardButton, QStringLiteral("Usuń"));
    m_fileShow = pushButton(m_panelFileActions, "ButtonPokaz", QStringLiteral("Podgląd"), QStyle::SP_FileDialogContentsView);
    for (QObject* b : std::initializer_list<QObject*>{m_attAdd, m_attEdit, m_attDelete, m_attMail, m_attExportPdf,
                                                      m_fileAssign, m_fileScan, m_fileRemove, m_fileShow})
        markUnbuilt(b);

    auto* fileRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_fileAssign, m_fileScan, m_fileRemove})
        fileRow->addWidget(w);
    auto* fileLayout = new QVBoxLayout(m_panelFileActions);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(fileCaption);
    fileLayout->addLayout(fileRow);
    fileLayout->addWidget(m_fileShow);

    auto* attRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_attAdd, m_attEdit, m_attDelete})
        attRow->addWidget(w);
    auto* actionLayout = new QVBoxLayout(m_panelAction);
    actionLayout->setContentsMargins(4, 0, 0, 0);
    actionLayout->addWidget(caption);
    actionLayout->addLayout(attRow);
    actionLayout->addWidget(m_attMail);
    actionLayout->addWidget(m_attExportPdf);
    actionLayout->addSpacing(8);
    actionLayout->addWidget(m_panelFileActions);
    actionLayout->addStretch();
    m_panelAction->setFixedWidth(190);
    m_panelAction->hide();
    m_panelFileActions->hide();

    auto* body = new QHBoxLayout;
    body->addWidget(m_files, 1);
    body->addWidget(m_panelAction);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_docTitle);
    layout->addLayout(body, 1);
    return panel;
}

void TFormMainForm::buildCentralArea()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelGlowny"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopStrip());

    auto* progress = new QFrame(central);
    progress->setObjectName(QStringLiteral("PanelProgress"));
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

    auto* pages = new QTabWidget(central);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabSheetLista"));
    pages->addTab(page, QStringLiteral("  Lista dokumentów  "));
    layout->addWidget(pages, 1);

    m_list = new QTableView(page);
    m_list->setObjectName(QStringLiteral("ListViewItems"));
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
    connect(header, &QHeaderView::sectionClicked, this, &TFormMainForm::ListViewItemsColumnClick);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TFormMainForm::ListViewItemsColumnRightClick);
    connect(header, &QHeaderView::sectionMoved, this, &TFormMainForm::ListViewItemsColumnDragged);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_syncingHeader && size > 0 && logical < m_baza.columns.size())
            m_baza.columns[logical].width = size;
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMainForm::ListViewItemsSelectItem);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupActions->popup(m_list->viewport()->mapToGlobal(pos)); });

    auto* right = new QSplitter(Qt::Vertical, page);
    right->setObjectName(QStringLiteral("SplitterDokumenty"));
    right->addWidget(m_list);
    right->addWidget(buildDocumentPanel());
    right->setChildrenCollapsible(false);
    m_list->setMinimumHeight(265);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("SplitterKategorie"));
    split->addWidget(buildCategoryPane());
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 740});

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(buildToolStrip());
    pageLayout->addWidget(split, 1);

    setCentralWidget(central);
}

// --- Start-up, opening and closing ---

bool TFormMainForm::event(QEvent* event)
{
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

void TFormMainForm::FormActivate()
{
    if (!m_state.firstActivation)
        return;
    m_state.firstActivation = false;

    Folders::resolve(m_state, m_programFile);
    m_actOpen->setVisible(!m_state.portable);
    m_actBackup->setVisible(!m_state.portable);
    m_actHelp->setVisible(!m_state.portable);

    ArchiveSession::loadGroupsAndBinders(m_state, m_baza);
    fillGroupSelector();
    WczytajKolumny();
    WczytajKolumnyPlikow();

    const int result = ArchiveSession::repeatOpen([this](const QString& path) { return OtworzBaze(path); },
                                                  m_state.settings.databaseFile);
    if (result == 2) {
        m_abandoned = true;
        close();
        Q_EMIT applicationShouldEnd();
        return;
    }
    if (m_state.settings.maximiseAtStart)
        showMaximized();
    applyGroupKindControls();
    if (m_list->isEnabled())
        m_list->setFocus();
}

int TFormMainForm::OtworzBaze(const QString& givenPath)
{
    try {
        QString path = givenPath;
        if (m_state.portable) {
            path = Folders::defaultArchivePath(m_state);
            if (!ArchiveSession::ensureArchiveFile(path, m_state.databaseTemplate)) {
                UserDialogs::current().showMessage(kom("Nie można utworzyć bazy danych!!!") + QStringLiteral(":\n\n") + path);
                return 2;
            }
        }
        for (;;) {
            if (!path.isEmpty() && QFileInfo(path).isFile()) {
                QString error;
                if (ArchiveSession::connect(m_dm, path, &error))
                    break;
                UserDialogs::current().showMessage(error);
            }
            m_dbDialog->setNewDatabasePath(Folders::defaultArchivePath(m_state));
            m_dbDialog->setDatabaseTemplate(m_state.databaseTemplate);
            if (m_dbDialog->runDialog() == -1)
                return 2;
            path = m_dbDialog->chosenPath();
        }
        openConnected(path);
        return 1;
    } catch (const std::exception&) {
        m_state.loading = false;
        return -1;
    } catch (...) {
        m_state.loading = false;
        return -1;
    }
}

void TFormMainForm::openConnected(const QString& path)
{
    m_state.loading = true;
    ArchiveSession::adopt(m_state, m_baza, path);
    fillGroupSelector();
    m_btnAddXml->setVisible(m_baza.currentType() == 2);
    m_columnsBuilt = false;
    PokazListe(QString());
    m_treeSuppressed = true;
    m_tree->clear();
    fillTree(QString());
    m_treeSuppressed = false;
    m_state.loading = false;
    setWindowTitle(ArchiveSession::caption(m_state));
    applyGroupKindControls();
}

void TFormMainForm::Otwrz1Click()
{
    const DA_Grupa* group = m_baza.groups.byCode(m_state.currentGroup());
    m_state.binders.write(m_state.binderFile, m_state.currentGroup(), group ? GroupList::displayName(*group) : QString());
    m_baza.groups.write(m_state.groupFile);
    const QString previous = m_dm.isConnected() ? m_dm.path() : QString();
    const int result = ArchiveSession::repeatOpen([this](const QString& path) { return OtworzBaze(path); }, QString());
    // A failed attempt closes the archive that was open; giving up must leave the
    // program working on that archive, not on none.
    if (result == 2 && !m_dm.isConnected() && !previous.isEmpty() && ArchiveSession::connect(m_dm, previous))
        openConnected(previous);
}

bool TFormMainForm::saveAtClose()
{
    QStringList failed;
    if (!m_state.settings.write(m_state.settingsFile))
        failed << m_state.settingsFile;
    ZapiszKolumny();
    ZapiszKolumnyPlikow();
    if (!m_baza.groups.write(m_state.groupFile))
        failed << m_state.groupFile;
    if (!m_cutFile.StoredName.isEmpty() && !m_state.attachmentFolder.isEmpty())
        QFile::remove(QDir(m_state.attachmentFolder).filePath(m_cutFile.StoredName));
    m_cutFile = P_FileItem{};
    if (m_detachedAttachment.Held)
        m_detachedAttachment.DeleteFilesAndClear();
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
    if (UserDialogs::current().ask(kom("Czy chcesz zamknąć program?"), kom("Pytanie")) != UserDialogs::Yes) {
        event->ignore();
        return;
    }
    m_timerFiltr->stop();
    m_timerInfo->stop();
    saveAtClose();
    event->accept();
}

void TFormMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMainForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    // Declarations dropped on a customs group are imported; elsewhere a drop does nothing.
    if (m_baza.currentType() == 2 && !m_state.loading && m_dm.isConnected() && !files.isEmpty())
        importXmlFiles(files);
}

void TFormMainForm::SpeedButtonDodajXMLClick()
{
    if (m_baza.currentType() != 2 || !m_dm.isConnected())
        return;
    const QStringList files = UserDialogs::current().openFiles(QStringLiteral("Dodaj XML"), QStringLiteral("Pliki XML|*.xml"));
    if (!files.isEmpty())
        importXmlFiles(files);
}

void TFormMainForm::importXmlFiles(const QStringList& files)
{
    const CustomsImportResult result = importCustomsXmlFiles(m_baza, files);
    if (result.lastImportedId.isEmpty())
        return;
    OdswiezListe(false, result.lastImportedId);
    OdswiezDrzewo();
}

// --- Groups ---

void TFormMainForm::fillGroupSelector()
{
    const QSignalBlocker block(m_groups);
    m_groups->clear();
    for (const DA_Grupa& g : m_baza.groups.visibleGroups()) {
        QString name = GroupList::displayName(g);
        m_groups->addItem(name, g.code);
    }
    const int index = m_groups->findData(m_state.currentGroup());
    m_groups->setCurrentIndex(index >= 0 ? index : 0);
    enableIf(m_actImport, m_state.currentGroup() < 6);
}

void TFormMainForm::applyGroupKindControls()
{
    const bool general = m_baza.currentType() != 2;
    enableIf(m_actImport, general);
    m_btnManageBinders->setVisible(general);
}

void TFormMainForm::AdvComboBoxGrupyChange(int index)
{
    if (m_state.loading || index < 0)
        return;
    ZapiszKolumny();
    ZapiszKolumnyPlikow();
    const int oldType = m_baza.currentType();
    m_state.setCurrentGroup(m_groups->itemData(index).toInt());
    const int newType = m_baza.currentType();
    m_btnManageBinders->setVisible(newType != 2);
    if (oldType != newType) {
        m_baza.columns.clear();
        WczytajKolumny();
        WczytajKolumnyPlikow();
        m_baza.items.records.clear();
        m_baza.items.order.clear();
        m_baza.items.procedures.clear();
        m_baza.items.operations.clear();
        m_model->reload();
        m_columnsBuilt = false;
    }
    const DA_Grupa* group = m_baza.groups.byCode(m_state.currentGroup());
    m_state.binders.read(m_state.binderFile, m_state.currentGroup(), group ? GroupList::displayName(*group) : QString());
    // The search box keeps its text; the new group is searched again when it changes.
    m_baza.items.filter = DA_Filtr{};
    OdswiezListe(true, QString());
    m_treeSuppressed = true;
    m_tree->clear();
    fillTree(QString());
    m_treeSuppressed = false;
    if (m_list->isEnabled())
        m_list->setFocus();
    applyGroupKindControls();
}

// --- Category tree ---

void TFormMainForm::fillTree(const QString& wanted)
{
    QTreeWidgetItem* noted = nullptr;
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leafIcon = style()->standardIcon(QStyle::SP_FileIcon);
    std::function<void(int, QTreeWidgetItem*, const QString&)> fill = [&](int parentId, QTreeWidgetItem* parentNode,
                                                                          const QString& parentName) {
        for (const DA_Kategory* e : m_baza.categories.children(parentId)) {
            const QString name = e->caption.trimmed();
            auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(m_tree);
            node->setText(0, name);
            node->setData(0, KindRole, e->kind);
            node->setData(0, ValueRole, e->value);
            node->setData(0, NameRole, e->caption);
            node->setData(0, ParentNameRole, parentName);
            node->setIcon(0, e->level == 1 ? folderIcon : leafIcon);
            const_cast<DA_Kategory*>(e)->node = node;
            if (!wanted.isEmpty() && e->caption == wanted)
                noted = node;
            fill(e->id, node, e->caption);
        }
    };
    m_tree->setUpdatesEnabled(false);
    fill(0, nullptr, QString());
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    if (noted) {
        m_tree->setCurrentItem(noted);
        m_tree->scrollToItem(m_tree->currentItem());
    }
}

void TFormMainForm::TreeViewKatChange(QTreeWidgetItem* current)
{
    if (!current)
        return;
    // A heading with entries under it stands for its first entry.
    if (!current->parent() && current->childCount() > 0) {
        m_tree->setCurrentItem(current->child(0));
        return;
    }
    if (m_treeSuppressed || m_state.loading)
        return;
    DA_Filtr& filter = m_baza.items.filter;
    filter.kind = current->data(0, KindRole).toInt();
    filter.value = current->data(0, ValueRole).toString();
    const QString parentName = current->data(0, ParentNameRole).toString();
    if (!parentName.isEmpty())
        filter.binder = parentName;
    OdswiezListe(false, QString());
}

void TFormMainForm::OdswiezDrzewo()
{
    QString remembered;
    if (QTreeWidgetItem* current = m_tree->currentItem())
        remembered = current->data(0, ParentNameRole).toString();
    m_treeSuppressed = true;
    m_tree->clear();
    m_baza.categories.rebuild(m_baza.currentType(), m_baza.items.operations, m_baza.items.procedures, m_state.binders);
    fillTree(remembered);
    m_treeSuppressed = false;
}

// --- Document list ---

void TFormMainForm::OdswiezListe(bool rebuildEntries, const QString& selectId)
{
    m_btnAddXml->setVisible(m_baza.currentType() == 2);
    if (m_dm.isConnected())
        m_baza.RunListQuery(rebuildEntries);
    PokazListe(selectId);
}

void TFormMainForm::PokazListe(const QString& selectId)
{
    const bool any = m_baza.items.size() > 0;
    for (QObject* c : std::initializer_list<QObject*>{m_btnEdit, m_actEdit, m_btnDelete, m_actDelete, m_attAdd,
                                                      m_actCopy, m_actReportOne})
        enableIf(c, false);
    enableIf(m_btnPrint, true);
    for (QAction* a : m_allOfListActions)
        enableIf(a, any);
    for (QAction* a : m_selectedActions)
        enableIf(a, false);

    const bool firstBuild = !m_columnsBuilt;
    m_model->reload();
    m_columnsBuilt = true;
    applyColumnWidths();
    if (firstBuild)
        ZapiszKolumny();
    applySortMarks();

    double total = 0.0;
    for (const DA_Item& item : m_baza.items.records)
        total += ListSummary::readNumber(item.value);
    const int row = selectId.isEmpty() ? -1 : m_baza.items.rowOf(selectId);
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    } else {
        TimerShowInfoDokTimer();
    }
    m_summary->setText(ListSummary::summaryLine(m_baza.items.size(), total));
}

void TFormMainForm::applyColumnWidths()
{
    QHeaderView* header = m_list->horizontalHeader();
    m_syncingHeader = true;
    for (int i = 0; i < m_baza.columns.size(); ++i) {
        const int width = m_baza.columns.at(i).width;
        header->setSectionHidden(i, width <= 0);
        if (width > 0)
            header->resizeSection(i, width);
    }
    m_syncingHeader = false;
}

void TFormMainForm::applySortMarks()
{
    const int type = m_baza.currentType();
    const int code = m_baza.sortColumn(type);
    int section = -1;
    for (int i = 0; i < m_baza.columns.size(); ++i)
        if (m_baza.columns.at(i).code == code)
            section = i;
    m_list->horizontalHeader()->setSortIndicator(section, m_baza.sortAscending(type) ? Qt::AscendingOrder
                                                                                      : Qt::DescendingOrder);
}

void TFormMainForm::ListViewItemsColumnClick(int section)
{
    const int code = m_model->codeAt(section);
    if (code <= 0) {
        applySortMarks();   // the header moved its own mark; put ours back
        return;
    }
    const DA_Item* selected = selectedDocument();
    const QString id = selected ? selected->id() : QString();
    m_baza.ColumnClick(code);
    PokazListe(id);
}

void TFormMainForm::ListViewItemsColumnRightClick(const QPoint& pos)
{
    m_columnMenu->clear();
    for (int i = 0; i < m_baza.columns.size(); ++i) {
        QAction* a = m_columnMenu->addAction(m_baza.columns.at(i).caption);
        a->setCheckable(true);
        a->setChecked(m_baza.columns.at(i).width > 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { PokazUkrujKolumne(i); });
    }
    m_columnMenu->popup(m_list->horizontalHeader()->mapToGlobal(pos));
}

void TFormMainForm::PokazUkrujKolumne(int section)
{
    if (section < 0 || section >= m_baza.columns.size())
        return;
    DA_Column& column = m_baza.columns[section];
    column.width = column.width > 0 ? 0 : Columns::defaultWidth(column.code);
    applyColumnWidths();
    ZapiszKolumny();
}

void TFormMainForm::ListViewItemsColumnDragged(int, int oldVisual, int newVisual)
{
    if (m_syncingHeader)
        return;
    QHeaderView* header = m_list->horizontalHeader();
    QList<DA_Column> reordered;
    for (int v = 0; v < header->count(); ++v)
        reordered << m_baza.columns.at(header->logicalIndex(v));
    // Keep the header's sections in model order; the column list takes the new order.
    m_syncingHeader = true;
    header->moveSection(newVisual, oldVisual);
    m_syncingHeader = false;
    m_baza.columns = reordered;
    m_model->columnsRearranged();
    applyColumnWidths();
    applySortMarks();
    ZapiszKolumny();
}

QList<int> TFormMainForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

DA_Item* TFormMainForm::selectedDocument()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() >= m_baza.items.size())
        return nullptr;
    return &m_baza.items.records[m_baza.items.order.at(rows.first())];
}

void TFormMainForm::ListViewItemsSelectItem()
{
    if (m_state.loading)
        return;
    m_timerInfo->stop();
    const int n = int(selectedRows().size());
    const bool any = m_baza.items.size() > 0;
    enableIf(m_btnEdit, n > 0);
    enableIf(m_actEdit, n > 0);
    enableIf(m_actCopy, n > 0);
    enableIf(m_btnDelete, n > 0);
    enableIf(m_actDelete, n > 0);
    enableIf(m_actReportOne, n == 1);
    for (QAction* a : m_selectedActions)
        enableIf(a, n > 0);
    for (QAction* a : m_allOfListActions)
        enableIf(a, any);
    m_timerInfo->start();
    for (QObject* c : std::initializer_list<QObject*>{m_attMail, m_attAdd, m_attExportPdf, m_attEdit, m_attDelete})
        enableIf(c, false);
    if (const DA_Item* doc = selectedDocument()) {
        enableIf(m_attAdd, true);
        const bool files = doc->Attachments.CountFiles() > 0;
        enableIf(m_attMail, files);
        enableIf(m_attExportPdf, files);
    }
}

void TFormMainForm::ZapiszKolumny()
{
    if (!m_state.columnFile.isEmpty() && !m_baza.columns.isEmpty())
        m_baza.WriteColumnLayout(m_state.columnFile, m_baza.currentType());
}

void TFormMainForm::WczytajKolumny()
{
    if (!m_state.columnFile.isEmpty())
        m_baza.ReadColumnLayout(m_state.columnFile, m_baza.currentType());
    else
        Columns::completeWithDefaults(m_baza.columns, m_baza.currentType());
}

// --- Search box and information panel ---

void TFormMainForm::ButtonedEditFiltrChange()
{
    m_timerFiltr->stop();
    m_searchButton->setIcon(searchIcon(!m_search->text().isEmpty()));
    m_timerFiltr->start();
}

void TFormMainForm::TimerFiltrTimer()
{
    m_timerFiltr->stop();
    m_baza.items.filter.searchText = m_search->text();
    OdswiezListe(false, QString());
}

void TFormMainForm::ButtonedEditFiltrRightButtonClick()
{
    m_search->clear();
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

void TFormMainForm::TimerShowInfoDokTimer()
{
    m_timerInfo->stop();
    DA_Item* doc = selectedDocument();
    m_panelAction->setVisible(doc != nullptr);
    m_docTitle->setText(ListSummary::infoTitle(doc, m_baza.currentType() == 2));
    FillFilesList(doc);
}

// --- Attachment list ---

void TFormMainForm::FillFilesList(DA_Item* document)
{
    if (!document) {
        m_filesModel->setRows({});
        ListViewPlikiSelectItem();
        applyFileSortMarks();
        return;
    }
    // The shown order is the stored order from now on: it is saved with the document.
    const QList<int> order = m_baza.AttachmentOrder(*document);
    P_DocFiles sorted;
    for (int i : order)
        sorted << document->Attachments.at(i);
    if (sorted.size() == document->Attachments.size())
        document->Attachments = sorted;
    m_filesModel->setRows(FilesListModel::rowsFor(*document));
    ListViewPlikiSelectItem();

    QList<FileColumn>& columns = m_filesModel->columns();
    if (!columns.isEmpty() && columns.last().width > 0) {
        int others = 0;
        for (int i = 0; i + 1 < columns.size(); ++i)
            others += columns.at(i).width;
        columns.last().width = qMax(100, m_files->width() - others - 30);
        applyFileColumnWidths();
    }
    applyFileSortMarks();
}

void TFormMainForm::applyFileColumnWidths()
{
    QHeaderView* header = m_files->horizontalHeader();
    m_syncingFileHeader = true;
    const QList<FileColumn>& columns = m_filesModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        header->setSectionHidden(i, columns.at(i).width <= 0);
        if (columns.at(i).width > 0)
            header->resizeSection(i, columns.at(i).width);
    }
    m_syncingFileHeader = false;
}

void TFormMainForm::applyFileSortMarks()
{
    const int type = m_baza.currentType();
    const int code = m_baza.filesSortColumn(type);
    int section = -1;
    const QList<FileColumn>& columns = m_filesModel->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).code == code)
            section = i;
    m_files->horizontalHeader()->setSortIndicator(section, m_baza.filesSortAscending(type) ? Qt::AscendingOrder
                                                                                            : Qt::DescendingOrder);
}

void TFormMainForm::ListViewPlikiColumnClick(int section)
{
    DA_Item* doc = selectedDocument();
    const int code = section >= 0 && section < m_filesModel->columns().size() ? m_filesModel->columns().at(section).code : 0;
    if (!doc || code <= 0) {
        applyFileSortMarks();
        return;
    }
    const int t = typeIndex(m_baza.currentType());
    Settings& s = m_state.settings;
    if (s.filesColumn[t] == code) {
        s.filesAsc[t] = !s.filesAsc[t];
    } else {
        s.filesColumn[t] = code;
        s.filesAsc[t] = true;
    }
    FillFilesList(doc);
}

void TFormMainForm::ListViewPlikiColumnRightClick(const QPoint& pos)
{
    m_columnMenu->clear();
    const QList<FileColumn>& columns = m_filesModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QAction* a = m_columnMenu->addAction(columns.at(i).caption);
        a->setCheckable(true);
        a->setChecked(columns.at(i).width > 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { KolumnyPliki(i); });
    }
    m_columnMenu->popup(m_files->horizontalHeader()->mapToGlobal(pos));
}

void TFormMainForm::KolumnyPliki(int section)
{
    QList<FileColumn>& columns = m_filesModel->columns();
    if (section < 0 || section >= columns.size())
        return;
    FileColumn& column = columns[section];
    column.width = column.width > 0 ? 0 : Columns::attachmentDefaultWidth(column.code);
    applyFileColumnWidths();
    ZapiszKolumnyPlikow();
}

void TFormMainForm::ListViewPlikiSelectItem()
{
    for (QObject* c : std::initializer_list<QObject*>{m_fileAssign, m_fileScan, m_fileShow, m_fileRemove, m_attEdit,
                                                      m_attDelete, m_attMail, m_attExportPdf})
        enableIf(c, false);
    if (const DA_Item* doc = selectedDocument()) {
        const bool files = doc->Attachments.CountFiles() > 0;
        enableIf(m_attMail, files);
        enableIf(m_attExportPdf, files);
        enableIf(m_attAdd, true);
    }
    const QModelIndexList rows = m_files->selectionModel()->selectedRows();
    const FileRow* row = rows.isEmpty() ? nullptr : m_filesModel->rowAt(rows.first().row());
    const bool attachmentRow = row && row->attachment >= 0;
    if (attachmentRow) {
        enableIf(m_fileAssign, true);
        enableIf(m_fileScan, true);
        enableIf(m_fileShow, !row->fileLabel.isEmpty());
        enableIf(m_fileRemove, !row->fileLabel.isEmpty());
        enableIf(m_attEdit, true);
        enableIf(m_attDelete, true);
    }
    m_panelFileActions->setVisible(attachmentRow);
}

void TFormMainForm::ZapiszKolumnyPlikow()
{
    if (m_state.columnFilesFile.isEmpty())
        return;
    IniFile ini(m_state.columnFilesFile);
    ini.load();
    const QString section = QStringLiteral("type_%1").arg(m_baza.currentType());
    ini.eraseSection(section);
    const QList<FileColumn>& columns = m_filesModel->columns();
    ini.writeInt(section, QStringLiteral("Count"), int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const QString key = QStringLiteral("Item_%1_").arg(i + 1);
        ini.writeInt(section, key + QStringLiteral("kod"), columns.at(i).code);
        ini.writeInt(section, key + QStringLiteral("width"), columns.at(i).width);
        ini.writeInt(section, key + QStringLiteral("align"), columns.at(i).align);
        ini.writeString(section, key + QStringLiteral("name"), columns.at(i).caption);
    }
    ini.save();
}

void TFormMainForm::WczytajKolumnyPlikow()
{
    QList<FileColumn>& columns = m_filesModel->columns();
    IniFile ini(m_state.columnFilesFile);
    if (!m_state.columnFilesFile.isEmpty())
        ini.load();
    const QString section = QStringLiteral("type_%1").arg(m_baza.currentType());
    const int count = qBound(0, ini.readInt(section, QStringLiteral("Count"), 0), 1000);
    if (count < 1) {
        for (FileColumn& c : columns)
            c.width = Columns::attachmentDefaultWidth(c.code);
    } else {
        for (int i = 1; i <= count; ++i) {
            const QString key = QStringLiteral("Item_%1_").arg(i);
            const int code = ini.readInt(section, key + QStringLiteral("kod"), -10);
            const int width = qMax(0, ini.readInt(section, key + QStringLiteral("width"), 100));
            for (FileColumn& c : columns) {
                if (c.code == code) {
                    c.width = width;
                    break;
                }
            }
        }
    }
    applyFileColumnWidths();
}

// --- CSV, help, about ---

void TFormMainForm::exportCsv(const QList<int>& rows)
{
    QList<const DA_Item*> documents;
    for (int row : rows)
        documents << &m_baza.items.displayed(row);
    const QString path = QDir(m_state.tempFolder).filePath(CsvExport::fileName());
    QString error;
    if (!CsvExport::write(path, CsvExport::build(documents, m_baza.columns), &error)) {
        UserDialogs::current().showMessage(error);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFormMainForm::EksportujDoCSV()
{
    QList<int> rows;
    for (int r = 0; r < m_baza.items.size(); ++r)
        rows << r;
    exportCsv(rows);
}

void TFormMainForm::CSVZaznaczonedokumenty1Click()
{
    exportCsv(selectedRows());
}

void TFormMainForm::openProgramFile(const QString& name)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(m_state.programFolder).filePath(name)));
}

void TFormMainForm::Oprogramie1Click()
{
    TFormOProgramie about(m_state.version, this);
    about.exec();
}
