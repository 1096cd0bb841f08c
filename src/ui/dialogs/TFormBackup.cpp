/*
 * Runs the backup and the restore of an archive from one dialog that shows a single page per
 * opening. Each start button copies its inputs, then hands a job and a follow-up to
 * runInBackground, which marks the dialog busy, runs the job on a thread and calls the follow-up
 * on the GUI thread. The job reports progress by queued calls and is told to stop through
 * m_stopFlag. While m_busy is set, closing is refused. An archive to be opened afterwards is left
 * in m_archiveToOpen for the caller.
 */
#include "ui/dialogs/TFormBackup.h"
#include "ui/dialogs/DialogKeys.h"

#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "backup/CopyName.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, so Enter in a field would otherwise press one.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* field(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    e->setMinimumWidth(440);
    return e;
}

QProgressBar* progressBar(QWidget* parent, const char* name)
{
    auto* p = new QProgressBar(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setRange(0, 100);
    p->setValue(0);
    return p;
}

// Shared by the folder pickers of both pages.
const QString kFolderTitle = QStringLiteral("Wybierz folder na kopię bazy danych");

// Folder dialogs open where the field points, else in the home folder (not the program's).
QString startFolder(const QString& field)
{
    return field.isEmpty() ? QDir::homePath() : field;
}

} // namespace

TFormBackup::TFormBackup(ProgramState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFormBackup"));
    setWindowTitle(QStringLiteral("Kopia danych"));
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto* backupPage = new QWidget(m_pages);
    backupPage->setObjectName(QStringLiteral("TabSheetKopia"));
    m_folder = field(backupPage, "EditFolderKopii", true);
    auto* pickFolder = button(backupPage, "SpeedButtonFolder", QStringLiteral("Wybierz folder"));
    m_copyName = field(backupPage, "EditPlikKopii", true);
    m_create = button(backupPage, "ButtonUtworzKopie", QStringLiteral("Utwórz kopię"));
    m_stop = button(backupPage, "ButtonZatrzymaj", QStringLiteral("Zatrzymaj"));
    m_backupProgress = progressBar(backupPage, "ProgressBarKopia");
    auto* backupGrid = new QGridLayout(backupPage);
    backupGrid->addWidget(new QLabel(QStringLiteral("Folder na nową kopię bazy danych"), backupPage), 0, 0, 1, 2);
    backupGrid->addWidget(m_folder, 1, 0);
    backupGrid->addWidget(pickFolder, 1, 1);
    backupGrid->addWidget(new QLabel(QStringLiteral("Nazwa pliku z kopią"), backupPage), 2, 0, 1, 2);
    backupGrid->addWidget(m_copyName, 3, 0, 1, 2);
    auto* backupButtons = new QHBoxLayout;
    backupButtons->addWidget(m_create);
    backupButtons->addWidget(m_stop);
    backupButtons->addStretch();
    backupGrid->setRowMinimumHeight(4, 8);
    backupGrid->addLayout(backupButtons, 5, 0, 1, 2);
    backupGrid->addWidget(m_backupProgress, 6, 0, 1, 2);
    backupGrid->setRowStretch(7, 1);
    m_pages->addTab(backupPage, QStringLiteral("Tworzenie kopii bazy danych"));

    auto* restorePage = new QWidget(m_pages);
    restorePage->setObjectName(QStringLiteral("TabSheetOdtworz"));
    m_restoreFile = field(restorePage, "EditPlikOdtworz", false);
    m_pickFile = button(restorePage, "SpeedButtonPlikKopii", QStringLiteral("Wybierz plik z kopią"));
    m_restoreFolder = field(restorePage, "EditFolderOdtworz", true);
    m_pickRestoreFolder = button(restorePage, "SpeedButtonFolderOdtworz", QStringLiteral("Wybierz folder"));
    m_restore = button(restorePage, "ButtonOdtworz", QStringLiteral("Odtwórz dane z kopii"));
    m_restoreStop = button(restorePage, "ButtonZatrzymajOdtwarzanie", QStringLiteral("Zatrzymaj"));
    m_restoreProgress = progressBar(restorePage, "ProgressBarOdtworz");
    auto* restoreGrid = new QGridLayout(restorePage);
    restoreGrid->addWidget(new QLabel(QStringLiteral("Nazwa pliku z kopią bazy danych"), restorePage), 0, 0, 1, 2);
    restoreGrid->addWidget(m_restoreFile, 1, 0);
    restoreGrid->addWidget(m_pickFile, 1, 1);
    restoreGrid->addWidget(new QLabel(QStringLiteral("Folder gdzie zostanie odtworzona baza danych"), restorePage), 2, 0, 1, 2);
    restoreGrid->addWidget(m_restoreFolder, 3, 0);
    restoreGrid->addWidget(m_pickRestoreFolder, 3, 1);
    auto* restoreButtons = new QHBoxLayout;
    restoreButtons->addWidget(m_restore);
    restoreButtons->addWidget(m_restoreStop);
    restoreButtons->addStretch();
    restoreGrid->setRowMinimumHeight(4, 8);
    restoreGrid->addLayout(restoreButtons, 5, 0, 1, 2);
    restoreGrid->addWidget(m_restoreProgress, 6, 0, 1, 2);
    restoreGrid->setRowStretch(7, 1);
    m_pages->addTab(restorePage, QStringLiteral("Odtwarzanie danych z kopii"));

    auto* close = button(this, "ButtonZamknij", QStringLiteral("Zamknij"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);

    // The Stop buttons are visible only during a job; setBusy shows the one of the current page.
    m_stop->hide();
    m_restoreStop->hide();

    connect(pickFolder, &QPushButton::clicked, this, &TFormBackup::SpeedButtonFolderClick);
    connect(m_create, &QPushButton::clicked, this, &TFormBackup::ButtonUtworzKopieClick);
    connect(m_stop, &QPushButton::clicked, this, &TFormBackup::ButtonZatrzymajClick);
    // One slot serves both Stop buttons, as there is one job at a time and one flag.
    connect(m_restoreStop, &QPushButton::clicked, this, &TFormBackup::ButtonZatrzymajClick);
    connect(m_pickFile, &QPushButton::clicked, this, &TFormBackup::SpeedButtonPlikKopiiClick);
    connect(m_pickRestoreFolder, &QPushButton::clicked, this, &TFormBackup::SpeedButtonFolderOdtworzClick);
    connect(m_restore, &QPushButton::clicked, this, &TFormBackup::ButtonOdtworzClick);
    connect(close, &QPushButton::clicked, this, &TFormBackup::ButtonZamknijClick);
    DialogKeys::enterMovesOn(this);
}

TFormBackup::~TFormBackup()
{
    // The worker reports to this window: it must end first.
    if (m_worker) {
        // The job holds a pointer to m_stopFlag and posts progress to this object. wait() blocks
        // the GUI thread until the job has returned.
        m_stopFlag = true;
        m_worker->wait();
    }
}

void TFormBackup::OpenBackupDialog(Page page)
{
    preparePage(page);
    exec();
}

// Brings the dialog back to its idle state, so no job may be running: m_busy and m_stopFlag are
// reset without a check.
void TFormBackup::preparePage(Page page)
{
    // The enum values double as tab indexes, so they must match the order of the addTab calls in
    // the constructor. setBusy relies on this too.
    m_pages->setTabVisible(BackupPage, page == BackupPage);
    m_pages->setTabVisible(RestorePage, page == RestorePage);
    m_pages->setCurrentIndex(page);
    m_restoreFile->clear();
    m_restoreFolder->clear();
    m_create->setEnabled(false);
    m_busy = false;
    m_stopFlag = false;
    m_stop->hide();
    m_restoreStop->hide();
    m_archiveToOpen.clear();
    setProgress(0);
    // A reference into the settings: clearing it below also forgets a folder that no longer
    // exists. The early return then leaves the create button disabled until a folder is picked.
    QString& remembered = m_state.settings.backupFolder;
    if (remembered.isEmpty() || !QFileInfo(remembered).isDir()) {
        remembered.clear();
        m_folder->clear();
        m_copyName->clear();
        return;
    }
    m_folder->setText(remembered);
    // The name is written here without the language lookup.
    m_copyName->setText(CopyName::forMoment(remembered, QDateTime::currentDateTime(), QStringLiteral("skrytn_Kopia")));
    m_create->setEnabled(true);
}

// Empties the bars when the window becomes active again while idle, so the result of a finished
// job doesn't linger. During a job the progress is left alone.
void TFormBackup::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_busy)
        setProgress(0);
}

// The title bar's close button arrives here, Escape in reject() and the Zamknij button in its own
// slot; all three refuse while a job runs.
void TFormBackup::closeEvent(QCloseEvent* event)
{
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFormBackup::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void TFormBackup::ButtonZamknijClick()
{
    if (!m_busy)
        QDialog::reject();
}

// Both bars are set because only one page is visible, which spares asking which job is running.
void TFormBackup::setProgress(int percent)
{
    m_backupProgress->setValue(percent);
    m_restoreProgress->setValue(percent);
}

// Called on both sides of a job. It clears the stop flag each time, so a stop request never
// carries over to the next job, and enables the Stop buttons again after ButtonZatrzymajClick has
// disabled them.
void TFormBackup::setBusy(bool busy)
{
    m_busy = busy;
    m_stopFlag = false;
    const bool backup = m_pages->currentIndex() == BackupPage;
    m_stop->setVisible(busy && backup);
    m_restoreStop->setVisible(busy && !backup);
    m_stop->setEnabled(true);
    m_restoreStop->setEnabled(true);
    // Being idle isn't enough: without a target name there is nothing to create.
    m_create->setEnabled(!busy && !m_copyName->text().isEmpty());
    // The backup page's folder button is not in this list; its slot returns at once while busy.
    for (QWidget* w : {static_cast<QWidget*>(m_restore), static_cast<QWidget*>(m_restoreFile),
                       static_cast<QWidget*>(m_pickFile), static_cast<QWidget*>(m_pickRestoreFolder)})
        w->setEnabled(!busy);
}

// Expects that no job is running, which the callers check through m_busy, since m_worker holds a
// single thread.
void TFormBackup::runInBackground(std::function<void()> job, std::function<void()> done)
{
    // Must come before start(): it clears the stop flag, and done later could wipe out a stop
    // request meant for this job.
    setBusy(true);
    m_worker = QThread::create(std::move(job));
    // With this as the context, the handler runs on the GUI thread, after the progress calls the
    // job posted earlier.
    connect(m_worker, &QThread::finished, this, [this, done = std::move(done)] {
        m_worker->deleteLater();
        m_worker = nullptr;
        // The dialog is idle again before done() runs, because done() may open a message or close
        // the dialog.
        setBusy(false);
        done();
    });
    m_worker->start();
}

void TFormBackup::SpeedButtonFolderClick()
{
    if (m_busy)
        return;
    const QString folder = UserDialogs::current().chooseFolder(kFolderTitle, startFolder(m_folder->text()));
    if (folder.isEmpty())
        return;
    m_folder->setText(folder);
    m_copyName->setText(CopyName::forMoment(folder, QDateTime::currentDateTime(), CopyName::prefix()));
    m_create->setEnabled(true);
    // Kept in the settings so that preparePage offers the same folder at the next opening.
    m_state.settings.backupFolder = folder;
}

void TFormBackup::ButtonUtworzKopieClick()
{
    if (m_busy || m_copyName->text().isEmpty())
        return;
    // Copied here on the GUI thread; the job must not read widgets or m_state from the worker.
    const QString archive = m_state.archivePath;
    const QString copy = m_copyName->text();
    // The worker writes the outcome and the follow-up reads it only after the thread has finished,
    // so no lock is needed. Shared ownership keeps it alive for both closures.
    auto outcome = std::make_shared<ArchiveBackup::Outcome>();
    JobControl control;
    control.stop = &m_stopFlag;
    control.onProgress = [this](int percent) {
        // The job calls this on the worker thread, where widgets must not be touched, so the
        // update is queued to the GUI thread.
        QMetaObject::invokeMethod(this, [this, percent] { setProgress(percent); }, Qt::QueuedConnection);
    };
    runInBackground([archive, copy, control, outcome] { *outcome = ArchiveBackup::make(archive, copy, control); },
                    [outcome] { UserDialogs::current().showMessage(outcome->message); });
}

// Only asks the job to stop. The dialog stays busy until the thread has really ended, and the
// disabled buttons show that the request was taken.
void TFormBackup::ButtonZatrzymajClick()
{
    m_stopFlag = true;
    m_stop->setEnabled(false);
    m_restoreStop->setEnabled(false);
}

void TFormBackup::SpeedButtonPlikKopiiClick()
{
    const QString file = UserDialogs::current().openFile(QStringLiteral("Wybierz plik z kopią bazy danych"),
                                                         QStringLiteral("Kopia bazy danych|*.zip"),
                                                         m_state.settings.backupFolder);
    // Cancelling keeps the path already entered.
    if (!file.isEmpty())
        m_restoreFile->setText(file);
}

void TFormBackup::SpeedButtonFolderOdtworzClick()
{
    const QString folder = UserDialogs::current().chooseFolder(kFolderTitle, startFolder(m_restoreFolder->text()));
    if (!folder.isEmpty())
        m_restoreFolder->setText(folder);
}

void TFormBackup::ButtonOdtworzClick()
{
    if (m_busy)
        return;
    // This field can also be typed or pasted into, so surrounding spaces are removed; the folder
    // field is read-only.
    const QString file = m_restoreFile->text().trimmed();
    const QString folder = m_restoreFolder->text();
    // An empty answer means the restore may start. Asking before the thread starts keeps the
    // dialog idle and the fields as they were after a refusal.
    if (const QString refused = ArchiveRestore::refusal(file, folder); !refused.isEmpty()) {
        UserDialogs::current().showMessage(refused);
        return;
    }
    auto outcome = std::make_shared<ArchiveRestore::Outcome>();
    JobControl control;
    control.stop = &m_stopFlag;
    control.onProgress = [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { setProgress(percent); }, Qt::QueuedConnection);
    };
    runInBackground([file, folder, control, outcome] { *outcome = ArchiveRestore::restore(file, folder, control); },
                    [this, outcome] {
                        // The offer to open is made only when the restore is complete and the
                        // restored database opens; otherwise the message alone is shown and the
                        // dialog stays.
                        if (outcome->status != ArchiveRestore::Outcome::Done || !outcome->databaseOpens) {
                            UserDialogs::current().showMessage(outcome->message);
                            return;
                        }
                        const QString question =
                            outcome->message + QStringLiteral("\n\n") + kom("Czy otworzyć odtworzoną bazę danych teraz?");
                        if (UserDialogs::current().ask(question) == UserDialogs::Yes) {
                            // Set before accept() ends the modal loop, as OpenBackupDialog returns
                            // nothing and the caller learns the choice from archiveToOpen(). Any
                            // other answer leaves it empty.
                            m_archiveToOpen = outcome->databasePath;
                            accept();
                        }
                    });
}
