/*
 * Lets the user choose between a new archive file, an existing one and a server address, and turns
 * the choice into m_result and m_chosen. runDialog() resets both, shows the dialog and returns the
 * code. The radio buttons decide which row of fields is enabled, and Button4Click() does the
 * checking for the chosen row. A server address that cannot be parsed, or a new archive that
 * cannot be prepared, keeps the dialog open; the existing-file choice closes it whether or not the
 * file is there.
 */
#include "ui/dialogs/TFormZmianaBazyDanych.h"
#include "ui/dialogs/DialogKeys.h"

#include "app/ArchiveSession.h"
#include "base/UserDialogs.h"
#include "config/ArchiveAddress.h"
#include "lang/LangAdmin.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kFilter = QStringLiteral("Pliki Skrytnik|*.skdb");

// Only a name without any suffix is extended: "archiwum" becomes "archiwum.skdb", while
// "archiwum.db" stays as it is.
QString withDefaultSuffix(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".skdb") : path;
}
} // namespace

TFormZmianaBazyDanych::TFormZmianaBazyDanych(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormZmianaBazyDanych"));
    setWindowTitle(QStringLiteral("Skrytnik"));
    setModal(true);

    m_radioNew = new QRadioButton(QStringLiteral("Utwórz nową bazę danych"), this);
    m_radioNew->setObjectName(QStringLiteral("AdvOfficeRadioButtonDomyslna"));
    m_radioNew->setChecked(true);
    m_editNew = new QLineEdit(this);
    m_editNew->setObjectName(QStringLiteral("AdvEditBazaDanych"));
    // Read-only, so the path changes only through setNewDatabasePath() and the file dialog behind
    // the button.
    m_editNew->setReadOnly(true);
    m_editNew->setMinimumWidth(420);
    m_buttonChange = new QPushButton(QStringLiteral("Zmień"), this);
    m_buttonChange->setObjectName(QStringLiteral("SpeedButtonZmien"));
    // An auto-default button takes over Enter while it has the focus; switching that off here and
    // on the other side buttons leaves "OK" as the default.
    m_buttonChange->setAutoDefault(false);

    m_radioExisting = new QRadioButton(QStringLiteral("Otwórz istniejącą bazę danych"), this);
    m_radioExisting->setObjectName(QStringLiteral("AdvOfficeRadioButtonOtworz"));
    m_editExisting = new QLineEdit(this);
    m_editExisting->setObjectName(QStringLiteral("AdvEditIstniejaca"));
    m_editExisting->setReadOnly(true);
    m_buttonPick = new QPushButton(QStringLiteral("Wybierz plik"), this);
    m_buttonPick->setObjectName(QStringLiteral("SpeedButtonWybierz"));
    m_buttonPick->setAutoDefault(false);

    m_radioServer = new QRadioButton(QStringLiteral("Połącz z archiwum na serwerze PostgreSQL"), this);
    m_radioServer->setObjectName(QStringLiteral("RadioButtonSerwer"));
    m_editServer = new QLineEdit(this);
    m_editServer->setObjectName(QStringLiteral("EditAdresSerwera"));
    m_editServer->setPlaceholderText(QStringLiteral("postgresql://użytkownik@serwer:5432/baza"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button4"));
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(m_radioNew, 0, 0, 1, 2);
    grid->addWidget(m_editNew, 1, 0);
    grid->addWidget(m_buttonChange, 1, 1);
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(m_radioExisting, 3, 0, 1, 2);
    grid->addWidget(m_editExisting, 4, 0);
    grid->addWidget(m_buttonPick, 4, 1);
    grid->setRowMinimumHeight(5, 12);
    grid->addWidget(m_radioServer, 6, 0, 1, 2);
    grid->addWidget(m_editServer, 7, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The three radio buttons share one handler that reads their state itself. clicked() is not
    // sent by setChecked(), so the first state has to be set by the direct call below.
    connect(m_radioNew, &QRadioButton::clicked, this, &TFormZmianaBazyDanych::AdvOfficeRadioButtonDomyslnaClick);
    connect(m_radioExisting, &QRadioButton::clicked, this, &TFormZmianaBazyDanych::AdvOfficeRadioButtonDomyslnaClick);
    connect(m_radioServer, &QRadioButton::clicked, this, &TFormZmianaBazyDanych::AdvOfficeRadioButtonDomyslnaClick);
    connect(m_buttonChange, &QPushButton::clicked, this, &TFormZmianaBazyDanych::SpeedButtonZmienClick);
    connect(m_buttonPick, &QPushButton::clicked, this, &TFormZmianaBazyDanych::SpeedButtonWybierzClick);
    connect(ok, &QPushButton::clicked, this, &TFormZmianaBazyDanych::Button4Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);   // Escape rejects too
    AdvOfficeRadioButtonDomyslnaClick();
    DialogKeys::enterMovesOn(this, ok);
}

void TFormZmianaBazyDanych::setNewDatabasePath(const QString& path)
{
    m_editNew->setText(path);
}

// Closing by "Zamknij" or Escape never reaches Button4Click(), so the -1 set by FormActivate() is
// what comes back then.
int TFormZmianaBazyDanych::runDialog()
{
    FormActivate();
    exec();
    return m_result;
}

void TFormZmianaBazyDanych::FormActivate()
{
    // Only the outcome is cleared; the radio choice and the texts stay from the previous showing.
    m_chosen.clear();
    m_result = -1;
    AdvOfficeRadioButtonDomyslnaClick();
}

void TFormZmianaBazyDanych::AdvOfficeRadioButtonDomyslnaClick()
{
    const bool makeNew = m_radioNew->isChecked();
    m_editNew->setEnabled(makeNew);
    m_buttonChange->setEnabled(makeNew);
    const bool server = m_radioServer->isChecked();
    m_editExisting->setEnabled(!makeNew && !server);
    m_buttonPick->setEnabled(!makeNew && !server);
    m_editServer->setEnabled(server);
}

void TFormZmianaBazyDanych::SpeedButtonZmienClick()
{
    // A name that does not exist yet may be given; an existing archive is opened as it
    // is, so there is nothing to confirm.
    const QString path = UserDialogs::current().newFileName(QStringLiteral("Nowa baza danych"), kFilter, m_editNew->text());
    // An empty result keeps the path already in the field.
    if (!path.isEmpty())
        m_editNew->setText(withDefaultSuffix(path));
}

void TFormZmianaBazyDanych::SpeedButtonWybierzClick()
{
    const QString path =
        UserDialogs::current().openFile(QStringLiteral("Wybierz bazę danych"), kFilter, m_editExisting->text());
    if (!path.isEmpty())
        m_editExisting->setText(path);
}

void TFormZmianaBazyDanych::Button4Click()
{
    // Provisional: every path below replaces it except an existing-file choice that is empty or
    // names no regular file, which returns 2.
    m_result = 2;
    if (m_radioServer->isChecked()) {
        QString why;
        const auto server = ArchiveAddress::parse(m_editServer->text(), &why);
        if (!server) {
            UserDialogs::current().showMessage(why);
            // The dialog stays open after the message, so closing it now must report -1 and not
            // the provisional 2.
            m_result = -1;
            return;
        }
        // For a server m_chosen holds the canonical address instead of a file path, with the same
        // result code 1.
        m_chosen = ArchiveAddress::canonical(*server);
        m_result = 1;
        accept();
        return;
    }
    if (m_radioExisting->isChecked()) {
        m_chosen = m_editExisting->text();
        // isFile() is false for a folder as well, so a folder gives 2 like a missing file. The
        // dialog is accepted either way and the caller tells the cases apart by the code.
        if (!m_chosen.isEmpty() && QFileInfo(m_chosen).isFile())
            m_result = 1;
        accept();
        return;
    }
    m_chosen = m_editNew->text();
    // The archive is prepared before the dialog closes, so a result of 1 means that step has
    // succeeded.
    if (!ArchiveSession::prepareNewArchive(m_chosen, m_template)) {
        // Saying nothing would only bring the same dialog back without a reason.
        UserDialogs::current().showMessage(
            GetText(QStringLiteral("KOM"), QStringLiteral("Nie można utworzyć bazy danych!!!")) +
            QStringLiteral(":\n\n") + m_chosen);
        // Cleared only after the message, which still shows the path. The dialog stays open for
        // another try, and closing it now gives -1 with an empty path.
        m_result = -1;
        m_chosen.clear();
        return;
    }
    m_result = 1;
    accept();
}
