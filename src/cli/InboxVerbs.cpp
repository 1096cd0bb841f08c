// The inbox verb: files the complete files of a watched folder as new documents.
#include "app/InboxClaim.h"
#include "app/InboxFolder.h"
#include "app/InboxTaker.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "config/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace {

using namespace std::chrono_literals;

// A claim older than this whose taker of this host is gone was left by a killed run.
constexpr auto kStaleClaim = 10min;
// Watching: a scan every so often, whatever the file system tells.
constexpr auto kPeriodicScan = 3s;
// Files filed in one transaction (one folder flush and one commit for all of them).
constexpr qsizetype kBatch = 50;

// Set by the signal handler and polled by the batch loop, runOnce and the timer in watch.
std::atomic<bool> g_stop{false};

void askToStop(int)
{
    g_stop = true;
}

// Holds the SIGINT and SIGTERM handlers for its lifetime and puts the previous ones back at the
// end, so it must live as long as the run it guards.
struct StopOnSignals
{
    struct sigaction oldInt{}, oldTerm{};
    StopOnSignals()
    {
        // Cleared before the handlers are installed; the other way round, a signal arriving in
        // between would be lost.
        g_stop = false;
        struct sigaction sa{};
        sa.sa_handler = askToStop;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    ~StopOnSignals()
    {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

// One run over the folder: every ready file filed, the rest told once.
class InboxRun
{
public:
    // The folder and the taker are kept by reference and must outlive the run; the target is
    // copied.
    InboxRun(CliInvocation& inv, InboxFolder& folder, InboxTaker& taker, const InboxTarget& target)
        : m_inv(inv), m_folder(folder), m_taker(taker), m_target(target)
    {
    }

    // What one pass tells its caller: runOnce uses both numbers to decide when to end, watch uses
    // settling to plan another look.
    struct Pass
    {
        int filed = 0;
        int settling = 0;
    };

    // Scans the folder once, sorts the entries by state and files the ready ones in batches.
    // Refused files are reported, settling ones just counted for a later pass.
    Pass pass()
    {
        Pass p;
        QString error;
        const QList<InboxEntry> entries = m_folder.scan(&error);
        if (!error.isEmpty())
            tellOnce(m_folder.folder(), error);
        QList<InboxEntry> ready;
        for (const InboxEntry& e : entries) {
            if (e.state == InboxState::Refused)
                tellOnce(e.path, e.reason);
            else if (e.state == InboxState::Settling)
                ++p.settling;
            else
                ready << e;
        }
        // The stop flag is tested between batches, so a batch already begun is finished. With 120
        // ready files the batches hold 50, 50 and 20.
        for (qsizetype i = 0; i < ready.size() && !g_stop; i += kBatch) {
            const QList<InboxEntry> batch = ready.mid(i, kBatch);
            const QList<InboxResult> results = m_taker.fileAsDocuments(batch, m_target);
            // Result k is taken to belong to entry k of the batch; the warning for a filed
            // document depends on that order.
            for (qsizetype k = 0; k < results.size(); ++k) {
                const InboxResult& r = results.at(k);
                if (r.filed()) {
                    ++p.filed;
                    m_inv.out << r.documentId << '\n';
                    // A filed document may still carry a reason; it is shown as a warning and does
                    // not count as a failure.
                    if (!r.reason.isEmpty())
                        warn(batch.at(k).path, r.reason);
                } else if (r.outcome == InboxOutcome::LeftInInbox) {
                    ++m_failures;
                    warn(r.inboxPath, r.reason);
                }
            }
            // Flushed after each batch, so a program reading the output gets the identifiers while
            // watching goes on.
            m_inv.out.flush();
        }
        return p;
    }

    // Files still being written when a single run ends are named and left.
    void tellSettling()
    {
        // Scans afresh, so a file that has settled since the last pass is not named.
        for (const InboxEntry& e : m_folder.scan())
            if (e.state == InboxState::Settling)
                warn(e.path, QStringLiteral("left: ") + e.reason);
    }

    // Refused files and files left settling are not included, so they do not change the exit code.
    int failures() const { return m_failures; }

private:
    void warn(const QString& path, const QString& reason)
    {
        QString oneLine = reason;
        oneLine.replace(QChar('\n'), QStringLiteral(" "));
        m_inv.err << "skrytnik-cli: " << QDir::toNativeSeparators(path) << ": " << oneLine << '\n';
        m_inv.err.flush();
    }
    void tellOnce(const QString& path, const QString& reason)
    {
        // The key joins path and reason, so repeated scans stay quiet about a file until its
        // reason changes.
        if (m_told.contains(path + QChar('\n') + reason))
            return;
        m_told.insert(path + QChar('\n') + reason);
        warn(path, reason);
    }

    CliInvocation& m_inv;
    InboxFolder& m_folder;
    InboxTaker& m_taker;
    InboxTarget m_target;
    QSet<QString> m_told;
    int m_failures = 0;
};

// Repeats passes until nothing is settling, a stop is requested, or the settle time plus one step
// is over and the last pass filed nothing.
void runOnce(InboxRun& run, std::chrono::milliseconds settle)
{
    QElapsedTimer started;
    started.start();
    // A quarter of the settle time, held between 20 and 500 ms: 3 s gives 750 and is cut to 500,
    // 40 ms gives 10 and is raised to 20.
    const auto step = std::clamp(settle / 4, std::chrono::milliseconds(20), std::chrono::milliseconds(500));
    for (;;) {
        const InboxRun::Pass p = run.pass();
        if (g_stop || p.settling == 0)
            return;
        // Whatever has not settled within the interval is still being written: left.
        if (started.elapsed() >= settle.count() + step.count() && p.filed == 0) {
            // With a settle time of 3 s this is reached after 3.5 s at the earliest.
            run.tellSettling();
            return;
        }
        QThread::msleep(step.count());
    }
}

// Scans on three occasions: a change in the folder, the end of a settle interval and a fixed
// period. It returns once the stop flag is seen.
void watch(InboxRun& run, const QString& folder, std::chrono::milliseconds settle)
{
    QEventLoop loop;
    QFileSystemWatcher watcher({folder});
    QTimer soon;
    soon.setSingleShot(true);
    QTimer periodic;
    QTimer stopCheck;
    auto scan = [&] {
        // Both timers and the first call below use this same scan, and a pass runs to its end
        // before the event loop delivers the next timeout.
        const InboxRun::Pass p = run.pass();
        // Files settling are looked at again once the interval has passed.
        if (p.settling > 0 && !soon.isActive())
            soon.start(settle + 50ms);
    };
    // A burst of changes leads to one scan: the first starts a 100 ms timer, and later ones
    // neither restart nor extend it.
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (!soon.isActive())
            soon.start(100ms);
    });
    QObject::connect(&soon, &QTimer::timeout, &loop, scan);
    QObject::connect(&periodic, &QTimer::timeout, &loop, scan);
    // A signal handler may not call into the event loop, so the flag is polled here, every 100 ms.
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&] {
        if (g_stop)
            loop.quit();
    });
    periodic.start(kPeriodicScan);
    stopCheck.start(100ms);
    // Takes what is already in the folder, for which no change would be signalled. A stop during
    // this scan skips the loop altogether.
    scan();
    if (!g_stop)
        loop.exec();
}

int inboxVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString folder = cli::takeOption(args, QStringLiteral("--folder"));
    const QString group = cli::takeOption(args, QStringLiteral("--group"));
    InboxTarget target;
    target.binder = cli::takeOption(args, QStringLiteral("--binder"));
    target.folder = cli::takeOption(args, QStringLiteral("--binder-folder"));
    const QString settleText = cli::takeOption(args, QStringLiteral("--settle"), QStringLiteral("3"));
    const bool once = cli::takeFlag(args, QStringLiteral("--once"));
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    if (folder.isEmpty())
        return cli::fail(inv, QStringLiteral("--folder DIR is required"));
    if (!QFileInfo(folder).isDir())
        return cli::fail(inv, QStringLiteral("no such folder: %1").arg(folder));
    if (!target.folder.isEmpty() && target.binder.isEmpty())
        return cli::fail(inv, QStringLiteral("--binder-folder needs --binder"));
    bool ok = false;
    const double settleSeconds = settleText.toDouble(&ok);
    if (!ok || settleSeconds < 0 || settleSeconds > 3600)
        return cli::fail(inv, QStringLiteral("--settle takes seconds (0 to 3600): %1").arg(settleText));
    // Fractions are kept to the millisecond: "0.25" becomes 250 ms.
    const auto settle = std::chrono::milliseconds(qRound64(settleSeconds * 1000));

    CliArchive archive;
    if (!archive.open(inv) || !archive.selectGroup(inv, group))
        return 1;
    // Can be tested only now, because selectGroup is what sets groupType.
    if (archive.groupType != GroupType::General)
        return cli::fail(inv, QStringLiteral("group %1 is a customs group; the inbox files into general groups").arg(group));
    target.group = archive.store->currentGroup();

    // Installed before files are put back or claimed, so from here on a signal ends the run in
    // order rather than killing it midway.
    StopOnSignals signals;
    // Done before the first scan, so this run can pick up the files put back.
    for (const QString& back : InboxClaim::recoverStale(folder, kStaleClaim))
        inv.err << "skrytnik-cli: put back into the inbox (left by a stopped run): " << QDir::toNativeSeparators(back) << '\n';
    InboxFolder inbox(folder, settle);
    InboxTaker taker(archive.dm, ProgramState::instance());
    InboxRun run(inv, inbox, taker, target);
    if (once)
        runOnce(run, settle);
    else
        watch(run, inbox.folder(), settle);
    // Also reached after a stop by signal, so an interrupted run without failures exits with 0.
    return run.failures() > 0 ? 1 : 0;
}

} // namespace

CLI_VERB(QStringLiteral("inbox"),
         QStringLiteral("inbox --folder DIR --group N [--binder TEXT [--binder-folder TEXT]] [--settle SECONDS] [--once]\n"
                        "                                        file each complete file of DIR as a new document\n"
                        "                                        (named after the file) and print its identifier;\n"
                        "                                        a file is complete when unchanged for --settle\n"
                        "                                        seconds (3) and open for writing nowhere; keeps\n"
                        "                                        watching until stopped, or with --once ends when\n"
                        "                                        no complete file is left"),
         inboxVerb);
