/*
 * Watches the inbox folders and files what arrives there as documents, by hand from the inbox
 * window or automatically. Timers and the folder watcher lead to scan(), which replaces m_rows,
 * the one list that the window, the counter and the automatic filing share. Commands of the window
 * work on its chosen rows and scan again afterwards. m_filing keeps automatic filing out while
 * another filing runs. start() has to run again after the folder settings change, because a row's
 * watch number is an index into both m_folders and the settings.
 */
#include "ui/main/InboxCommands.h"

#include "app/InboxClaim.h"
#include "app/InboxTaker.h"
#include "attachments/FilesToPdf.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "lang/MessageText.h"
#include "textread/PdfTextLayer.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {
// The regular scan catches what the watcher does not report, such as folders that appear later or
// changes on some network shares.
constexpr int kScanMs = 5000;
// Files filed automatically per scan, so the window stays responsive.
constexpr int kAutomaticBatch = 10;
} // namespace

InboxCommands::InboxCommands(QWidget* window, MainMenus& menus, QStatusBar* status, ProgramState& state, TBazaDM& dm,
                             WindowSteps steps)
    : QObject(window), m_window(window), m_state(state), m_dm(dm), m_steps(std::move(steps)), m_status(status)
{
    m_watcher = new QFileSystemWatcher(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(kScanMs);
    // Each change in a folder restarts this short timer, so copying many files causes one scan 300
    // ms after the last change. If changes never pause, the regular timer still scans.
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    m_soon->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &InboxCommands::scan);
    connect(m_soon, &QTimer::timeout, this, &InboxCommands::scan);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_soon, qOverload<>(&QTimer::start));

    m_statusButton = new QPushButton(status);
    m_statusButton->setObjectName(QStringLiteral("PrzyciskSkrzynka"));
    m_statusButton->setFlat(true);
    m_statusButton->setToolTip(QStringLiteral("Pliki czekające w skrzynce"));
    m_statusButton->hide();
    status->addPermanentWidget(m_statusButton);
    connect(m_statusButton, &QPushButton::clicked, this, [this] { view()->show(), view()->raise(); });
    if (QAction* open = menus.action(QStringLiteral("Skrzynka1")))
        connect(open, &QAction::triggered, this, [this] {
            // Scanning first lets the window open with the current files, not those of the last
            // timed scan.
            scan();
            view()->show();
            view()->raise();
            view()->activateWindow();
        });
}

InboxCommands::~InboxCommands() = default;

TFormSkrzynka* InboxCommands::view()
{
    // The window is made when first needed. Code that must not create it tests m_view directly
    // instead of calling view().
    if (!m_view) {
        m_view = new TFormSkrzynka(m_window);
        connect(m_view, &TFormSkrzynka::newDocumentAsked, this, &InboxCommands::newDocuments);
        connect(m_view, &TFormSkrzynka::attachAsked, this, &InboxCommands::attachToSelected);
        connect(m_view, &TFormSkrzynka::mergeAsked, this, &InboxCommands::mergeChosen);
        connect(m_view, &TFormSkrzynka::deleteAsked, this, &InboxCommands::deleteChosen);
        connect(m_view, &TFormSkrzynka::refreshAsked, this, &InboxCommands::scan);
        m_view->showRows(m_rows);
    }
    // Set at each call, because the selected document may have changed since the window was last
    // used. The step is optional, so it is tested before it is called.
    m_view->setDocumentChosen(m_steps.selectedDocument && m_steps.selectedDocument());
    return m_view;
}

void InboxCommands::start()
{
    // Stopping first makes a repeated start replace the old folders and watches instead of adding
    // to them.
    stop();
    for (const InboxWatch& w : m_state.settings.inboxFolders) {
        // Files a killed run of this PC had taken go back into the folder first.
        InboxClaim::recoverStale(w.folder, std::chrono::minutes(10));
        // A folder is added even when it does not exist, so positions in m_folders stay equal to
        // those in the settings.
        m_folders.push_back(std::make_unique<InboxFolder>(w.folder, m_settle));
        if (QFileInfo(w.folder).isDir())
            m_watcher->addPath(w.folder);
    }
    if (m_folders.empty())
        return;
    m_timer->start();
    // The first scan comes after 300 ms and not after the full 5 seconds.
    m_soon->start();
}

void InboxCommands::stop()
{
    m_timer->stop();
    m_soon->stop();
    // Qt prints a warning when removePaths() gets an empty list.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    m_folders.clear();
    m_rows.clear();
    showCount();
}

// Asks every folder for its entries and publishes the new rows in one step. A folder that reports
// an error does not stop the others; the problems are collected for the window's note.
void InboxCommands::scan()
{
    QList<TFormSkrzynka::Row> rows;
    QStringList problems;
    for (size_t i = 0; i < m_folders.size(); ++i) {
        QString error;
        // The row keeps the folder's index, from which targetOf() later finds the group and binder
        // to file into.
        for (const InboxEntry& e : m_folders[i]->scan(&error))
            rows << TFormSkrzynka::Row{e, int(i)};
        if (!error.isEmpty())
            problems << error;
        // A folder made after the start (a share mounted later) is watched from now on.
        if (QFileInfo(m_folders[i]->folder()).isDir() && !m_watcher->directories().contains(m_folders[i]->folder()))
            m_watcher->addPath(m_folders[i]->folder());
    }
    m_rows = rows;
    if (m_view) {
        m_view->showRows(m_rows);
        m_view->setDocumentChosen(m_steps.selectedDocument && m_steps.selectedDocument());
        if (!problems.isEmpty())
            m_view->showNote(problems.join(QChar('\n')));
    }
    showCount();
    Q_EMIT scanned();
    // Filing is queued rather than called, so it starts after the caller of scan() has finished
    // with the rows and the window.
    if (m_state.settings.inboxAutomatic && !m_filing)
        QTimer::singleShot(0, this, &InboxCommands::fileAutomatically);
}

void InboxCommands::showCount()
{
    m_statusButton->setText(QStringLiteral("Skrzynka: %1").arg(m_rows.size()));
    m_statusButton->setVisible(!m_rows.isEmpty());
}

namespace {

InboxTarget targetOf(const ProgramState& state, int watch)
{
    // An index outside the settings gives a default target instead of reading past the list.
    InboxTarget t;
    if (watch >= 0 && watch < state.settings.inboxFolders.size()) {
        const InboxWatch& w = state.settings.inboxFolders.at(watch);
        t.group = w.group;
        t.binder = w.binder;
        t.folder = w.binderFolder;
    }
    return t;
}

QString failureLine(const InboxEntry& e, const InboxResult& r)
{
    return QFileInfo(e.path).fileName() + QStringLiteral(": ") + r.reason;
}

} // namespace

// Shared loop of the manual commands: take decides what becomes of one row, and the result
// collects the successes and the reasons for failures. One failed file does not stop the rest.
InboxCommands::Filing InboxCommands::fileChosen(const std::function<InboxResult(InboxTaker&, const TFormSkrzynka::Row&)>& take)
{
    Filing done;
    m_filing = true;
    InboxTaker taker(m_dm, m_state);
    for (const TFormSkrzynka::Row& row : view()->chosenRows()) {
        // Files in any other state are passed over silently and do not count as failures.
        if (row.entry.state != InboxState::Ready)
            continue;
        const InboxResult r = take(taker, row);
        if (r.filed()) {
            ++done.filed;
            // Only the last filed document is remembered, since the window can show just one.
            done.lastId = r.documentId;
            done.lastWatch = row.watch;
        } else {
            done.failed << failureLine(row.entry, r);
        }
    }
    // Cleared before scan(), which queues automatic filing only while the flag is off.
    m_filing = false;
    scan();
    // Comes after scan(), which may post its own note about folder problems.
    view()->showNote(done.failed.join(QChar('\n')));
    return done;
}

void InboxCommands::tellFailures(const QStringList& failed)
{
    if (!failed.isEmpty())
        UserDialogs::current().showMessage(kom("Nie można dodać plików ze skrzynki") + QStringLiteral(":\n\n") +
                                           failed.join(QChar('\n')));
}

void InboxCommands::newDocuments()
{
    const Filing done = fileChosen([this](InboxTaker& taker, const TFormSkrzynka::Row& row) {
        return taker.fileAsDocument(row.entry, targetOf(m_state, row.watch));
    });
    // The target group is worked out again from the last row's folder, as the files may have gone
    // to different groups.
    if (done.filed > 0 && m_steps.showDocument) {
        m_steps.showDocument(targetOf(m_state, done.lastWatch).group, done.lastId);
        // One file: the general editor opens to complete the new document.
        if (done.filed == 1 && m_steps.editSelected)
            m_steps.editSelected();
    }
    tellFailures(done.failed);
}

void InboxCommands::attachToSelected()
{
    DA_Item* doc = m_steps.selectedDocument ? m_steps.selectedDocument() : nullptr;
    if (!doc)
        return;
    // Id and group are copied before filing, so nothing below relies on the document pointer or on
    // the group still being current.
    const QString id = doc->id();
    const int group = m_state.currentGroup();
    const Filing done = fileChosen([&](InboxTaker& taker, const TFormSkrzynka::Row& row) {
        return taker.fileIntoDocument(row.entry, group, id);
    });
    if (done.filed > 0 && m_steps.showDocument)
        m_steps.showDocument(group, id);
    // Told last, so the message appears over the refreshed list.
    tellFailures(done.failed);
}

void InboxCommands::mergeChosen()
{
    const QList<TFormSkrzynka::Row> rows = view()->chosenRows();
    // A single file has nothing to be merged with.
    if (rows.size() < 2)
        return;
    QStringList files;
    for (const TFormSkrzynka::Row& r : rows)
        files << r.entry.path;
    const QString question = kom("Czy chcesz połączyć w jeden plik PDF zaznaczone pliki (") +
                             QString::number(files.size()) + QStringLiteral(")");
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    // Written under a hidden name and renamed, so no scan takes a half-written file.
    const QDir folder = QFileInfo(files.first()).dir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // The name is made unique by counting: if the plain name is taken, " (2)" is tried, then "
    // (3)", until one is free.
    QString target = folder.filePath(QStringLiteral("Połączone %1.pdf").arg(stamp));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder.filePath(QStringLiteral("Połączone %1 (%2).pdf").arg(stamp).arg(n));
    // For "X.pdf" this gives ".X.pdf.part". It lies in the same folder as the target, so the
    // rename need not copy data between file systems.
    const QString hidden = folder.filePath(QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".part"));
    QString error;
    bool merged = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared outside the condition so that it outlives merge(), which uses the maker taken
        // from it. Without the setting an empty maker is passed.
        std::unique_ptr<PdfTextLayer> textLayer;
        if (m_state.settings.pdfTextLayer)
            textLayer = std::make_unique<PdfTextLayer>();
        QDir().mkpath(m_state.tempFolder);
        merged = FilesToPdf::merge(files, hidden, m_state.tempFolder, &error,
                                   textLayer ? textLayer->maker() : ImagesToPdf::TextLayerMaker());
        // QFile::rename() does not overwrite. If the target has appeared meanwhile, it fails and
        // the merge counts as failed.
        if (merged && !QFile::rename(hidden, target)) {
            merged = false;
            error = kom("Nie można zapisać pliku") + QStringLiteral(": ") + target;
        }
        QApplication::restoreOverrideCursor();
    }
    if (!merged) {
        // Removes what a failed merge or rename left behind. The source files have not been
        // touched at this point.
        QFile::remove(hidden);
        UserDialogs::current().showMessage(kom("Wystąpił błąd podczas tworzenia pliku PDF!") + QStringLiteral("\n\n") +
                                           error);
        return;
    }
    // The sources are in the new file; they go to the desktop's trash, not for good.
    QStringList kept;
    // A file that cannot go to the trash stays in the inbox and is named in the note; the merged
    // file is kept either way.
    for (const QString& f : files)
        if (!QFile::moveToTrash(f))
            kept << QFileInfo(f).fileName();
    scan();
    view()->showNote(kept.isEmpty() ? QString()
                                    : kom("Pliki połączono, ale nie można ich przenieść do kosza") +
                                          QStringLiteral(": ") + kept.join(QStringLiteral(", ")));
}

void InboxCommands::deleteChosen()
{
    const QList<TFormSkrzynka::Row> rows = view()->chosenRows();
    if (rows.isEmpty())
        return;
    const QString question = kom("Czy chcesz usunąć zaznaczone pliki ze skrzynki (") + QString::number(rows.size()) +
                             QStringLiteral(")");
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    // Failures are gathered so that one message names them all, after the list has been scanned
    // again.
    QStringList kept;
    for (const TFormSkrzynka::Row& r : rows)
        if (!QFile::moveToTrash(r.entry.path))
            kept << QFileInfo(r.entry.path).fileName();
    scan();
    if (!kept.isEmpty())
        UserDialogs::current().showMessage(kom("Nie można przenieść do kosza") + QStringLiteral(":\n\n") +
                                           kept.join(QChar('\n')));
}

void InboxCommands::fileAutomatically()
{
    // Checked again although scan() did so, because the call was queued and a manual filing or a
    // settings change may have come between.
    if (m_filing || !m_state.settings.inboxAutomatic)
        return;
    // An open window may hold a document of the list: filing waits for the next scan.
    if (QApplication::activeModalWidget() || m_state.loading)
        return;
    m_filing = true;
    int filed = 0;
    QStringList failed;
    bool more = false;
    InboxTaker taker(m_dm, m_state);
    for (const TFormSkrzynka::Row& row : m_rows) {
        // A path in m_autoFailed is skipped by later automatic rounds. fileChosen() does not look
        // at that set, so the file can still be filed by hand.
        if (row.entry.state != InboxState::Ready || m_autoFailed.contains(row.entry.path))
            continue;
        // Failures count towards the batch as well. With 25 ready files that all succeed, the
        // rounds take 10, 10 and 5; with exactly 10, no eleventh file is met and more stays false.
        if (filed + failed.size() >= kAutomaticBatch) {
            more = true;
            break;
        }
        const InboxResult r = taker.fileAsDocument(row.entry, targetOf(m_state, row.watch));
        if (r.filed())
            ++filed;
        else if (r.outcome == InboxOutcome::LeftInInbox) {
            // Not tried again by itself: the view shows it with the reason.
            failed << failureLine(row.entry, r);
            // The path in the result goes first, as it tells where the file lies now; the scanned
            // path serves when none is given.
            m_autoFailed.insert(r.inboxPath.isEmpty() ? row.entry.path : r.inboxPath);
        }
    }
    m_filing = false;
    // A round without results leaves the list, the status bar and the note as they were.
    if (filed == 0 && failed.isEmpty())
        return;
    if (filed > 0 && m_steps.refreshList)
        m_steps.refreshList();
    m_status->showMessage(failed.isEmpty() ? QStringLiteral("Skrzynka: dodano dokumenty: %1").arg(filed)
                                           : QStringLiteral("Skrzynka: dodano dokumenty: %1, nie dodano: %2")
                                                 .arg(filed)
                                                 .arg(failed.size()),
                          10000);
    if (m_view)
        m_view->showNote(failed.join(QChar('\n')));
    // The rest goes through a new scan after 300 ms, which returns control to the window between
    // batches and works on fresh rows.
    if (more)
        m_soon->start();
}
