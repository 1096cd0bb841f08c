/*
 * Lets the user pick a data file and import options, then runs the import inside the button's own
 * click handler while the window keeps painting. runDialog arms a flag, the next show event
 * consumes it and resets the fields, and ButtonZapiszClick hands the chosen options to a local
 * MirovexImport that is stepped until it reports no more work. While m_importing is set, every way
 * of closing the dialog handled here is refused, because the import object lives on the stack of
 * that running handler. Afterwards m_result tells the caller whether documents were inserted.
 */
#include "ui/dialogs/TFormImportDanych.h"
#include "ui/dialogs/DialogKeys.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "import/MirovexImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportDanych::TFormImportDanych(ProgramState& state, DA_Baza& baza, QWidget* parent)
    : QDialog(parent), m_state(state), m_baza(baza)
{
    setObjectName(QStringLiteral("TFormImportDanych"));
    setWindowTitle(QStringLiteral("Import danych z programu Mirovex"));

    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("AdvFileNameEditPlik"));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("AdvFileNameEditPlikButton"));
    m_browse->setFixedWidth(32);
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("AdvComboBoxGrupy"));
    m_group->setReadOnly(true);
    m_binder = new QComboBox(this);
    m_binder->setObjectName(QStringLiteral("AdvComboBoxSegregator"));
    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("AdvComboBoxTeczka"));
    for (QComboBox* box : {m_binder, m_folder}) {
        // Both boxes offer the same texts and pass on only the chosen index, so the order of the
        // texts matters. Index -1 means nothing was chosen and goes to the import as it is.
        box->addItems(mirovexChoiceTexts());
        box->setCurrentIndex(-1);
        box->setMinimumWidth(320);
    }
    m_separate = new QCheckBox(QStringLiteral("Wszystkie pliki i zdjęcia traktuj jako oddzielne załączniki"), this);
    m_separate->setObjectName(QStringLiteral("AdvOfficeCheckBoxOddzielneZalaczniki"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("AdvProgressPostep"));
    m_progress->setVisible(false);
    m_import = new QPushButton(QStringLiteral("Importuj dane"), this);
    m_import->setObjectName(QStringLiteral("ButtonZapisz"));
    m_close = new QPushButton(QStringLiteral("Zamknij"), this);
    m_close->setObjectName(QStringLiteral("ButtonZamknij"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* options = new QGroupBox(QStringLiteral(" Opcje importu danych "), this);
    auto* form = new QFormLayout(options);
    form->addRow(QStringLiteral("Import dokumentów do grupy"), m_group);
    form->addRow(QStringLiteral("Utwórz segregator"), m_binder);
    form->addRow(QStringLiteral("Utwórz teczkę"), m_folder);
    form->addRow(m_separate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Baza danych z programu Mirovex"), this));
    layout->addLayout(fileRow);
    layout->addWidget(options);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_browse, &QPushButton::clicked, this, &TFormImportDanych::AdvFileNameEditPlikClickBtn);
    connect(m_import, &QPushButton::clicked, this, &TFormImportDanych::ButtonZapiszClick);
    connect(m_close, &QPushButton::clicked, this, &TFormImportDanych::ButtonZamknijClick);
    DialogKeys::enterMovesOn(this);
}

int TFormImportDanych::runDialog()
{
    // Show events can also arrive when a window is restored, so the reset hangs on this flag;
    // otherwise the user's choices could be lost in the middle of a session.
    m_initPending = true;
    return exec();
}

void TFormImportDanych::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_initPending) {
        m_initPending = false;
        FormActivate();
    }
}

void TFormImportDanych::FormActivate()
{
    m_file->setText(MirovexImport::lastDataFile(m_state.otherProgramSettings));
    const DA_Grupa* group = m_baza.groups.byCode(m_state.currentGroup());
    m_group->setText(group ? group->name : QString());
    m_binder->setCurrentIndex(-1);
    m_folder->setCurrentIndex(-1);
    m_progress->setValue(0);
    m_progress->setVisible(false);
    // Cleared here so that an import from an earlier opening is not reported again.
    m_result = false;
}

void TFormImportDanych::AdvFileNameEditPlikClickBtn()
{
    const QString path = UserDialogs::current().openFile(QStringLiteral("Wskaż plik z bazą danych programu Mirovex"),
                                                         QStringLiteral("Pliki Mirovex (*.mvx)"), m_file->text());
    // An empty path leaves the earlier file name in the field.
    if (!path.isEmpty())
        m_file->setText(path);
}

void TFormImportDanych::ButtonZapiszClick()
{
    // The loop below handles events, so this guard stops a second import from starting inside the
    // first.
    if (m_importing)
        return;
    MirovexOptions options;
    options.dataFile = m_file->text();
    options.binderChoice = m_binder->currentIndex();
    options.folderChoice = m_folder->currentIndex();
    options.separateAttachments = m_separate->isChecked();
    MirovexImport import(m_baza);
    // An empty message means the import may go on. A refusal returns before anything is locked, so
    // the user can correct the options and try again.
    const QString message = import.start(options);
    if (!message.isEmpty()) {
        UserDialogs::current().showMessage(message);
        return;
    }
    m_importing = true;
    m_import->setEnabled(false);
    m_close->setEnabled(false);
    // The bar counts in int while the row count is 64-bit: 3,000,000,000 rows would give a maximum
    // of 2,147,483,647.
    m_progress->setRange(0, int(qMin<qint64>(import.rowCount(), INT_MAX)));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    // Short steps with the events handled between them keep the window painting.
    while (import.step(50)) {
        m_progress->setValue(import.summary().processed);
        // Clicks and keys are held back rather than dropped, and are delivered once normal event
        // handling resumes.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The step that returns false skips the loop body, so the final count is set here.
    m_progress->setValue(import.summary().processed);
    m_importing = false;
    m_import->setEnabled(true);
    m_close->setEnabled(true);
    const MirovexSummary& summary = import.summary();
    // An error does not suppress the summary. With 120 documents inserted before an error, both
    // messages appear and m_result still becomes true. It is never cleared here, so a later import
    // without insertions in the same opening keeps it.
    if (!summary.error.isEmpty())
        UserDialogs::current().showMessage(summary.error);
    UserDialogs::current().showMessage(summary.text());
    if (summary.inserted > 0)
        m_result = true;
}

void TFormImportDanych::ButtonZamknijClick()
{
    if (!m_importing)
        QDialog::reject();
}

// Escape arrives here without passing the disabled close button, so it needs its own check.
void TFormImportDanych::reject()
{
    if (!m_importing)
        QDialog::reject();
}

void TFormImportDanych::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; closing from the window frame comes this way.
    if (m_importing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
