/*
 * Builds the settings dialog page by page and carries values both ways between its widgets and the
 * Settings and GroupList objects held by reference. Data flows one way at a time: showEvent calls
 * FormActivate, which fills the widgets, and Button1Click reads them back after its check on the
 * groups. Between those two moments edits live in the widgets alone, so closing without saving has
 * nothing to undo. A new setting therefore needs a widget in a build method, a line in
 * FormActivate and a line in Button1Click.
 */
#include "ui/dialogs/TFormUstawieniaProgramu.h"
#include "config/Groups.h"
#include "config/Settings.h"
#include "config/SettingsRules.h"
#include "base/UserDialogs.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/DialogKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QDir>
#include <QVBoxLayout>

namespace {

const QString kPdfProgramTitle = QStringLiteral("Wybierz domyślny program do otwierania plików PDF");

// The parent owns the widget, so nobody deletes it by hand. The name is read as Latin-1, which
// suits the plain ASCII names passed here.
QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The caption comes as a QString because it holds Polish letters, which the Latin-1 path used for
// the object name could not carry in full.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Row labels for the groups page. Index i stands for group code i + 1, so the entry at index 5
// labels code 6. The bytes are UTF-8 and must be read with fromUtf8.
const char* const kDefaultGroupNames[6] = {"Ogólne - grupa 1", "Ogólne - grupa 2", "Ogólne - grupa 3",
                                           "Ogólne - grupa 4", "Ogólne - grupa 5", "Celne"};

} // namespace

// Creates the widgets but puts no settings into them; that waits for showEvent. Both references
// are kept, so the settings and the groups must outlive the dialog.
TFormUstawieniaProgramu::TFormUstawieniaProgramu(Settings& settings, GroupList& groups, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_groups(groups)
{
    setObjectName(QStringLiteral("TFormUstawieniaProgramu"));
    setWindowTitle(QStringLiteral("Ustawienia programu"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs is part of how openOnPage works: FormActivate turns page number 1, 2
    // or 3 into tab index 0, 1 or 2. Inserting a tab before the third one would make those numbers
    // open other pages.
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Ogólne"));
    m_pages->addTab(buildMailPage(), QStringLiteral("Ustawienia e-mail"));
    m_pages->addTab(buildGroupsPage(), QStringLiteral("Grupy Skrytnik"));
    m_pages->addTab(buildTemplatePage(), QStringLiteral("Szablon wiadomości e-mail"));
    m_pages->addTab(buildInboxPage(), QStringLiteral("Skrzynka"));

    auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
    save->setObjectName(QStringLiteral("Button1"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("ButtonZamknij"));
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press one of
    // them. Turning that off leaves the Enter key to the handling installed through DialogKeys
    // below.
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(save, &QPushButton::clicked, this, &TFormUstawieniaProgramu::Button1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    DialogKeys::enterMovesOn(this, save);
    DialogKeys::saveShortcut(this, save);
}

// The page is created without a parent because addTab in the constructor takes it over. The
// controls get the page or its group box as parent and are destroyed with it.
QWidget* TFormUstawieniaProgramu::buildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetOgolne"));
    m_checkUpdate = checkBox(page, "AdvOfficeCheckBoxSprUpdate",
                             QStringLiteral("Automatycznie sprawdzaj czy jest nowa wersja programu"));
    m_maxStart = checkBox(page, "AdvOfficeCheckBoxMaxStart", QStringLiteral("Maksymalizuj okno główne programu"));
    m_searchFileText = checkBox(page, "CheckBoxSzukajWTresci", QStringLiteral("Szukaj w treści plików"));
    m_pdfTextLayer = checkBox(page, "CheckBoxTekstPDF", QStringLiteral("Dodawaj tekst do plików PDF"));
    m_pdfTextLayer->setToolTip(QStringLiteral("Pliki PDF tworzone ze zdjęć i skanów zawierają rozpoznany tekst, "
                                              "który można wyszukać i skopiować w każdej przeglądarce PDF"));
    m_trashDays = new QSpinBox(page);
    m_trashDays->setObjectName(QStringLiteral("SpinEditKoszDni"));
    // At the minimum, 0, the box shows the special text in place of the number. The range also
    // clamps setValue: a stored 5000 would appear as 3650 and be saved as 3650.
    m_trashDays->setRange(0, 3650);
    m_trashDays->setSpecialValueText(QStringLiteral("do opróżnienia kosza"));
    m_trashDays->setAccessibleName(QStringLiteral("Dni w koszu"));
    auto* trashRow = new QHBoxLayout;
    trashRow->addWidget(new QLabel(QStringLiteral("Usuwaj trwale z kosza elementy starsze niż (dni):"), page));
    trashRow->addWidget(m_trashDays);
    trashRow->addStretch();
    m_pdfProgram = lineEdit(page, "AdvFileNameEditPlikPDF");
    auto* browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("AdvFileNameEditPlikPDFButton"));
    connect(browse, &QPushButton::clicked, this, &TFormUstawieniaProgramu::browsePdfProgram);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(m_pdfProgram, 1);
    pdfRow->addWidget(browse);

    auto* print = new QGroupBox(QStringLiteral(" Wydruk "), page);
    m_topMargin = new QComboBox(print);
    m_topMargin->setObjectName(QStringLiteral("AdvComboBoxMarginesyGorny"));
    // The settings keep the position in this list, not the text: "2.0 cm" is stored as 1.
    // Reordering the entries, or inserting one before the end, would change the meaning of values
    // already stored.
    m_topMargin->addItems({QStringLiteral("1.5 cm"), QStringLiteral("2.0 cm"), QStringLiteral("2.5 cm")});
    m_margins = new QComboBox(print);
    m_margins->setObjectName(QStringLiteral("AdvComboBoxMarginesy"));
    // Stored by position as well, so the order matters here too: the pair "2.5 cm - 1.0 cm" is 2.
    m_margins->addItems({QStringLiteral("1.5 cm - 1.5 cm"), QStringLiteral("2.0 cm - 1.0 cm"),
                         QStringLiteral("2.5 cm - 1.0 cm")});
    m_header = lineEdit(print, "AdvEditNaglowek");
    m_reportRange = checkBox(print, "RaportListaZakresRaportuPokazNaWydruku",
                             QStringLiteral("Raport lista: Pokaż zakres raportu"));
    m_reportTotal = checkBox(print, "RaportListaPodsumowanieRaportuPokazNaWydruku",
                             QStringLiteral("Raport lista: Pokaż podsumowanie kolumny Wartość"));
    auto* printForm = new QFormLayout(print);
    printForm->addRow(QStringLiteral("Margines górny"), m_topMargin);
    printForm->addRow(QStringLiteral("Margines lewy i prawy"), m_margins);
    printForm->addRow(QStringLiteral("Nagłówek"), m_header);
    printForm->addRow(m_reportRange);
    printForm->addRow(m_reportTotal);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_checkUpdate);
    layout->addWidget(m_maxStart);
    layout->addWidget(m_searchFileText);
    layout->addWidget(m_pdfTextLayer);
    layout->addLayout(trashRow);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(kPdfProgramTitle, page));
    layout->addLayout(pdfRow);
    layout->addSpacing(8);
    layout->addWidget(print);
    layout->addStretch();
    return page;
}

// Fields for sending mail, created empty. None of them is checked against another, and nothing is
// tried out against the server here.
QWidget* TFormUstawieniaProgramu::buildMailPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetEmail"));
    m_smtpServer = lineEdit(page, "AdvEditSMTPSerwer");
    m_ssl = checkBox(page, "AdvOfficeCheckBoxSSL", QStringLiteral("Użyj SSL"));
    m_port = lineEdit(page, "AdvEditSMTPPort");
    // Lets through at most five digits, and also an empty field. It does not limit the value, so
    // 99999 or no text at all can still reach PortFromText on saving.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));
    m_user = lineEdit(page, "AdvEditSMTPUser");
    m_password = lineEdit(page, "AdvEditSMTPPass");
    m_password->setEchoMode(QLineEdit::Password);
    m_savePassword = checkBox(page, "AdvOfficeCheckBoxZapiszHaslo", QStringLiteral("Zapisz hasło"));
    m_fromName = lineEdit(page, "AdvEditSMTPOd");
    m_fromAddress = lineEdit(page, "AdvEditSMTPEmail");
    m_copyTo = lineEdit(page, "AdvEditKopiaDo");
    auto* note = new QLabel(QStringLiteral("Przykład dla popularnej poczty internetowej: serwer SMTP dostawcy, "
                                           "port 465 i zaznaczone \"Użyj SSL\"."), page);
    note->setObjectName(QStringLiteral("LabelPortInfo"));
    note->setWordWrap(true);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Nazwa serwera SMTP"), m_smtpServer);
    form->addRow(QString(), m_ssl);
    form->addRow(QStringLiteral("Numer portu"), m_port);
    form->addRow(QString(), note);
    form->addRow(QStringLiteral("Nazwa użytkownika"), m_user);
    form->addRow(QStringLiteral("Hasło"), m_password);
    form->addRow(QString(), m_savePassword);
    form->addRow(QStringLiteral("Nazwa nadawcy wiadomości"), m_fromName);
    form->addRow(QStringLiteral("Adres e-mail nadawcy"), m_fromAddress);
    form->addRow(QStringLiteral("Wysyłaj kopie wiadomości do"), m_copyTo);
    return page;
}

// Lays out one grid row per group and stores the widgets at index i, the same index FormActivate
// and Button1Click use to find the group with code i + 1.
QWidget* TFormUstawieniaProgramu::buildGroupsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetGrupy"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (int i = 0; i < 6; ++i) {
        // The customs group is set apart by a line that takes a grid row of its own. That is why
        // row is counted separately from i: for i = 5 the line goes into row 5 and the widgets
        // into row 6.
        if (i == 5) {
            auto* line = new QFrame(page);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, row++, 0, 1, 3);
        }
        const QString n = QString::number(i + 1);
        m_groupNames[i] = new QLineEdit(page);
        m_groupNames[i]->setObjectName(QStringLiteral("AdvEditGrupa") + n);
        m_groupVisible[i] = new QCheckBox(QStringLiteral("Pokaż w menu"), page);
        m_groupVisible[i]->setObjectName(QStringLiteral("AdvOfficeCheckBoxGrupa") + n);
        grid->addWidget(new QLabel(QString::fromUtf8(kDefaultGroupNames[i]), page), row, 0);
        grid->addWidget(m_groupNames[i], row, 1);
        grid->addWidget(m_groupVisible[i], row, 2);
        ++row;
    }
    // After the loop row points at the unused row below the last group. Giving it the stretch
    // keeps the groups together at the top when the dialog grows.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// The subject and body here are plain text that goes into the settings as typed, apart from the
// line breaks of the body, which Button1Click normalises.
QWidget* TFormUstawieniaProgramu::buildTemplatePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetSzablon"));
    m_mailSubject = lineEdit(page, "AdvEditMailTytul");
    m_mailBody = new QPlainTextEdit(page);
    m_mailBody->setObjectName(QStringLiteral("MemoBody"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tytuł emaila"), page));
    layout->addWidget(m_mailSubject);
    layout->addWidget(new QLabel(QStringLiteral("Treść"), page));
    layout->addWidget(m_mailBody, 1);
    return page;
}

// Builds the table of watched folders. Adding and removing rows touches only the table; the list
// in the settings is rebuilt from it in Button1Click.
QWidget* TFormUstawieniaProgramu::buildInboxPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetSkrzynka"));
    // Column 1 holds a combo box set as a cell widget, while the other columns hold ordinary
    // items. Code that reads a row must treat column 1 differently, as Button1Click does.
    m_inboxes = new QTableWidget(0, 4, page);
    m_inboxes->setObjectName(QStringLiteral("TabelaSkrzynek"));
    m_inboxes->setAccessibleName(QStringLiteral("Foldery skrzynki"));
    m_inboxes->setHorizontalHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Grupa"),
                                          QStringLiteral("Segregator"), QStringLiteral("Teczka")});
    m_inboxes->horizontalHeader()->setStretchLastSection(true);
    m_inboxes->setColumnWidth(0, 230);
    m_inboxes->setColumnWidth(1, 130);
    m_inboxes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_inboxes->verticalHeader()->hide();
    auto* add = new QPushButton(QStringLiteral("Dodaj folder..."), page);
    add->setObjectName(QStringLiteral("ButtonDodajSkrzynke"));
    auto* remove = new QPushButton(QStringLiteral("Usuń folder"), page);
    remove->setObjectName(QStringLiteral("ButtonUsunSkrzynke"));
    for (QPushButton* b : {add, remove})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TFormUstawieniaProgramu::chooseInboxFolder);
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when the table has no current cell, for example when it is empty, and
        // then nothing is removed.
        const int row = m_inboxes->currentRow();
        if (row >= 0)
            m_inboxes->removeRow(row);
    });
    m_inboxAutomatic = checkBox(page, "CheckBoxSkrzynkaAutomatycznie",
                                QStringLiteral("Dodawaj każdy nowy plik automatycznie jako nowy dokument"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(QStringLiteral("Foldery, do których skaner lub telefon zapisuje pliki. Nowe pliki "
                                            "widać w oknie Edycja → Skrzynka; dodany plik znika z folderu."),
                             page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(m_inboxes, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_inboxAutomatic);
    return page;
}

// Appends one row for a watched folder. Used both for stored entries in FormActivate and for a
// folder just chosen in chooseInboxFolder.
void TFormUstawieniaProgramu::addInboxRow(const InboxWatch& watch)
{
    // The count before the insertion is the index of the new last row.
    const int row = m_inboxes->rowCount();
    m_inboxes->insertRow(row);
    // Shown with the separators of the platform, so on Windows C:/Skany appears as C:\Skany.
    // Button1Click converts back, which keeps forward slashes in the settings.
    auto* folder = new QTableWidgetItem(QDir::toNativeSeparators(watch.folder));
    // The path cannot be typed over, so a new folder gets in through the chooser and its check
    // that the directory exists.
    folder->setFlags(folder->flags() & ~Qt::ItemIsEditable);
    folder->setToolTip(folder->text());
    m_inboxes->setItem(row, 0, folder);
    // Inbox files become general documents: only general groups are offered.
    auto* groups = new QComboBox(m_inboxes);
    // Each entry carries the group code as its data. Because customs groups are skipped, the
    // position in the combo box need not match the code and must not be stored in its place.
    for (const DA_Grupa& g : m_groups.items())
        if (!g.isCustoms())
            groups->addItem(GroupList::displayName(g), g.code);
    // findData gives -1 when the watch names a group that is not offered, and qMax turns that into
    // the first entry. Saving then stores the code of that first group.
    groups->setCurrentIndex(qMax(0, groups->findData(watch.group)));
    // The table takes ownership of the combo box and deletes it together with the row.
    m_inboxes->setCellWidget(row, 1, groups);
    m_inboxes->setItem(row, 2, new QTableWidgetItem(watch.binder));
    m_inboxes->setItem(row, 3, new QTableWidgetItem(watch.binderFolder));
}

// Adds a chosen folder to the table and selects its row. The same folder can be added twice, as
// existing rows are not compared.
void TFormUstawieniaProgramu::chooseInboxFolder()
{
    const QString folder = UserDialogs::current().chooseFolder(QStringLiteral("Wybierz folder skrzynki"));
    // An empty answer or a path that is not an existing directory leaves the table as it was.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    InboxWatch watch;
    // cleanPath removes redundant parts and a trailing slash, so C:/a/../b/ becomes C:/b.
    watch.folder = QDir::cleanPath(folder);
    addInboxRow(watch);
    m_inboxes->selectRow(m_inboxes->rowCount() - 1);
}

// Refills the widgets whenever the dialog is shown, which is how edits left behind by "Zamknij"
// disappear at the next opening.
void TFormUstawieniaProgramu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Copies settings and groups into the widgets, overwriting whatever they held. It must cover each
// field that Button1Click reads, or saving would write back a stale or empty widget value.
void TFormUstawieniaProgramu::FormActivate()
{
    const Settings& s = m_settings;
    m_checkUpdate->setChecked(s.checkNewVersion);
    m_maxStart->setChecked(s.maximiseAtStart);
    m_searchFileText->setChecked(s.searchFileText);
    m_pdfTextLayer->setChecked(s.pdfTextLayer);
    // addInboxRow only appends, so without emptying the table first each opening would repeat the
    // stored folders.
    m_inboxes->setRowCount(0);
    for (const InboxWatch& w : s.inboxFolders)
        addInboxRow(w);
    m_inboxAutomatic->setChecked(s.inboxAutomatic);
    m_pdfProgram->setText(s.pdfProgram);
    m_trashDays->setValue(s.trashDays);
    // A stored index outside the list becomes -1, which shows an empty box. With three entries, a
    // stored 7 gives -1 here, and Button1Click then saves it as 0 unless the user picks a margin.
    m_topMargin->setCurrentIndex(s.reportTopMargin >= 0 && s.reportTopMargin < m_topMargin->count() ? s.reportTopMargin : -1);
    m_margins->setCurrentIndex(s.reportMargins >= 0 && s.reportMargins < m_margins->count() ? s.reportMargins : -1);
    m_header->setText(s.reportHeader);
    m_reportRange->setChecked(s.listReportShowRange);
    m_reportTotal->setChecked(s.listReportShowTotal);
    m_smtpServer->setText(s.smtpServer);
    m_ssl->setChecked(s.smtpSsl);
    m_port->setText(QString::number(s.smtpPort));
    m_user->setText(s.smtpUser);
    m_password->setText(s.smtpPassword);
    m_savePassword->setChecked(s.smtpSavePassword);
    m_fromName->setText(s.smtpFromName);
    m_fromAddress->setText(s.smtpFromAddress);
    m_copyTo->setText(s.smtpCopyTo);
    m_mailSubject->setText(s.mailSubject);
    m_mailBody->setPlainText(s.mailBody);

    // Page 3 selects tab index 2. Any number outside 1 to 3 leaves the current tab alone. The
    // template and inbox tabs cannot be reached this way.
    if (m_page >= 1 && m_page <= 3)
        m_pages->setCurrentIndex(m_page - 1);

    for (int i = 0; i < 6; ++i) {
        // The result may be null, so every use below tests it. The matching fields are then
        // disabled and emptied, and Button1Click leaves that code out of its edits.
        const DA_Grupa* g = m_groups.byCode(i + 1);
        // A group the group file does not name cannot be edited here.
        m_groupNames[i]->setEnabled(g != nullptr);
        m_groupVisible[i]->setEnabled(g != nullptr);
        m_groupNames[i]->setText(g ? g->name : QString());
        m_groupVisible[i]->setChecked(g && g->visible != 0);
    }
}

// Passes the current text to the file dialog. The field changes only if the answer is an existing
// file; a path typed by hand does not go through this test.
void TFormUstawieniaProgramu::browsePdfProgram()
{
    const QString path = UserDialogs::current().openFile(kPdfProgramTitle, QStringLiteral("Programy (*)"),
                                                         m_pdfProgram->text());
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_pdfProgram->setText(path);
}

// Checks the groups, then copies the widgets into the settings and groups in memory and closes the
// dialog as accepted.
void TFormUstawieniaProgramu::Button1Click()
{
    QList<SettingsRules::GroupEdit> edits;
    // Collects only groups that exist, the same condition that enables the fields in FormActivate.
    // If just codes 1 and 6 exist, the list holds two edits, taken from indices 0 and 5.
    for (int i = 0; i < 6; ++i)
        if (m_groups.byCode(i + 1))
            edits << SettingsRules::GroupEdit{i + 1, m_groupNames[i]->text(), m_groupVisible[i]->isChecked()};
    // Runs before the first assignment, so a refusal leaves settings and groups untouched and the
    // dialog open with the user's edits.
    if (!SettingsRules::AnyVisible(edits)) {
        UserDialogs::current().showMessage(
            GetText(QStringLiteral("KOM"), QStringLiteral("Przynajmniej jedna grupa musi być widoczna!")));
        return;
    }
    Settings& s = m_settings;
    s.checkNewVersion = m_checkUpdate->isChecked();
    s.maximiseAtStart = m_maxStart->isChecked();
    s.searchFileText = m_searchFileText->isChecked();
    s.pdfTextLayer = m_pdfTextLayer->isChecked();
    // The table is the full list, so the stored one is replaced, not merged. The order of rows
    // becomes the order of the watches.
    s.inboxFolders.clear();
    for (int row = 0; row < m_inboxes->rowCount(); ++row) {
        InboxWatch w;
        w.folder = QDir::fromNativeSeparators(m_inboxes->item(row, 0)->text());
        // Reads the group code from the entry's data. If the combo box has no entries, the data is
        // invalid and the code becomes 0.
        if (auto* groups = qobject_cast<QComboBox*>(m_inboxes->cellWidget(row, 1)))
            w.group = groups->currentData().toInt();
        // These cells can be edited freely, so surrounding spaces are trimmed, and a cell without
        // an item counts as empty text.
        w.binder = m_inboxes->item(row, 2) ? m_inboxes->item(row, 2)->text().trimmed() : QString();
        w.binderFolder = m_inboxes->item(row, 3) ? m_inboxes->item(row, 3)->text().trimmed() : QString();
        s.inboxFolders << w;
    }
    s.inboxAutomatic = m_inboxAutomatic->isChecked();
    s.pdfProgram = m_pdfProgram->text();
    s.trashDays = m_trashDays->value();
    // currentIndex is -1 while the box is empty; qMax keeps that out of the settings and stores
    // the first margin.
    s.reportTopMargin = qMax(0, m_topMargin->currentIndex());
    s.reportMargins = qMax(0, m_margins->currentIndex());
    s.smtpServer = m_smtpServer->text();
    s.smtpUser = m_user->text();
    s.smtpPassword = m_password->text();
    s.smtpPort = SettingsRules::PortFromText(m_port->text());
    s.smtpFromName = m_fromName->text();
    s.smtpFromAddress = m_fromAddress->text();
    s.smtpSsl = m_ssl->isChecked();
    s.smtpSavePassword = m_savePassword->isChecked();
    s.smtpCopyTo = m_copyTo->text();
    s.mailSubject = m_mailSubject->text();
    // The template keeps the line breaks of mail text, whatever the editor hands back.
    s.mailBody = m_mailBody->toPlainText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\n'), QStringLiteral("\r\n"));
    s.reportHeader = m_header->text();
    s.listReportShowRange = m_reportRange->isChecked();
    s.listReportShowTotal = m_reportTotal->isChecked();
    // Applies the edits gathered before the check, so the groups change only together with the
    // settings.
    SettingsRules::ApplyGroupEdits(m_groups, edits);
    // Ends with the Accepted result, which lets the caller tell a save from "Zamknij", which
    // rejects.
    accept();
}
