// Scanning from the command line: listing scanners and scanning pages into JPEG files.
#include "base/AtomicFile.h"
#include "cli/CliVerbs.h"
#include "scan/SaneScanner.h"
#include "scan/SaneSession.h"
#include "scan/ScanStatus.h"
#include "scan/ScanToFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Write end of the pipe of the living InterruptCancelsScan, -1 when there is none. A signal
// handler gets no object pointer, hence the global, and hence one such object at a time.
int g_interruptPipe = -1;

// Runs in the middle of whatever code the signal stopped, so it keeps to calls that are allowed in
// a signal handler: write and sigaction. Locks, memory allocation and Qt must stay out of it.
void onInterrupt(int)
{
    // write may change errno, and the interrupted code may be just about to look at its own value.
    const int saved = errno;
    const char c = 'i';
    [[maybe_unused]] const ssize_t n = ::write(g_interruptPipe, &c, 1);
    // A second Ctrl-C ends the program at once, should a backend never give up.
    struct sigaction plain{};
    // This handler serves SIGTERM too, so after a SIGTERM the first Ctrl-C already ends the
    // program. The action for SIGTERM itself stays as installed.
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &plain, nullptr);
    errno = saved;
}

// While alive, Ctrl-C (SIGINT) and SIGTERM cancel the scan (sane_cancel) instead of
// ending the process: the scan then ends as cancelled, and the temporary folder and
// the device are cleaned up on the way out. The signal handler only writes to a pipe;
// a thread of this object does the cancelling.
class InterruptCancelsScan
{
public:
    // The pipe and the reading thread are ready before the handlers go in, so the first signal
    // already finds a reader. The thread keeps a reference to scanner, which must therefore
    // outlive this object.
    explicit InterruptCancelsScan(SaneScanner& scanner)
    {
        // Without a pipe nothing is installed: the signals keep their former effect and the scan
        // runs without this way of cancelling.
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            return;
        g_interruptPipe = m_pipe[1];
        m_watch = std::thread([this, &scanner] {
            for (;;) {
                char c = 0;
                const ssize_t n = ::read(m_pipe[0], &c, 1);
                if (n < 0 && errno == EINTR)   // the signal may land on this very thread
                    continue;
                // The destructor's 'q', a closed pipe or a read error ends the thread; an 'i'
                // cancels and waits for the next byte.
                if (n != 1 || c != 'i')
                    return;
                // Set before cancel, so that the flag is already true when the scan returns
                // because of it.
                m_interrupted = true;
                scanner.cancel();
            }
        });
        struct sigaction action{};
        action.sa_handler = onInterrupt;
        // System calls that the signal interrupts are resumed where the system allows it, instead
        // of failing with EINTR inside a scanner backend.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_oldInt);
        ::sigaction(SIGTERM, &action, &m_oldTerm);
        m_installed = true;
    }
    ~InterruptCancelsScan()
    {
        // The order matters. The old handlers return first, so that no later signal writes to a
        // closed pipe; then 'q' queues behind any 'i' still unread, the thread is joined, and the
        // descriptors are closed last.
        if (!m_installed)
            return;
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        const char c = 'q';
        [[maybe_unused]] const ssize_t n = ::write(m_pipe[1], &c, 1);
        m_watch.join();
        g_interruptPipe = -1;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    // The thread holds this object's address and the destructor closes its pipe, so a copy would
    // share both.
    InterruptCancelsScan(const InterruptCancelsScan&) = delete;
    InterruptCancelsScan& operator=(const InterruptCancelsScan&) = delete;

    bool interrupted() const { return m_interrupted; }

private:
    int m_pipe[2] = {-1, -1};
    std::thread m_watch;
    // Written by the watching thread and read by the one that scans, hence atomic.
    std::atomic<bool> m_interrupted{false};
    // The actions in force before this object, put back by the destructor.
    struct sigaction m_oldInt{};
    struct sigaction m_oldTerm{};
    bool m_installed = false;
};

// Ends the SANE session when a verb is done, while every backend is still whole.
struct SaneSessionEnd
{
    ~SaneSessionEnd() { SaneSession::instance().close(); }
};

// Looks the text up without regard to case, so GRAY matches gray. On no match it returns false and
// leaves *out as it was.
template <typename E>
bool pick(const QString& text, std::initializer_list<std::pair<const char*, E>> choices, E* out)
{
    for (const auto& [name, value] : choices)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            *out = value;
            return true;
        }
    return false;
}

// FILE.jpeg for one page; FILE_1.jpeg, FILE_2.jpeg ... for the pages of the feeder.
QString pagePath(const QString& out, int page, bool numbered)
{
    if (!numbered)
        return out;
    // The page index starts at 0 and the file numbers at 1. The last suffix alone is split off:
    // scan.v2.jpeg gives scan.v2_1.jpeg for page 0, and a name without a suffix, such as scan,
    // gives scan_1.jpeg.
    const QFileInfo info(out);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpeg") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(suffix));
}

QString statusLine(int status, const QString& detail)
{
    QString line = ScanStatus::words(status);
    if (!detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(detail);
    return line;
}

int listDevices(CliInvocation& inv)
{
    // Declared first, so that the session is closed on each way out, after the device list has
    // been destroyed.
    const SaneSessionEnd end;
    SaneSession& session = SaneSession::instance();
    if (!session.start())
        return cli::fail(inv, QStringLiteral("the scanning library (SANE) cannot be started"));
    const QList<ScanDevice> devices = session.devices();
    if (devices.isEmpty())
        return cli::fail(inv, QStringLiteral("no scanner found"));
    for (const ScanDevice& d : devices)
        inv.out << d.name << '\t' << d.vendor << '\t' << d.model << '\t' << d.type << '\n';
    return 0;
}

int scanVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    if (cli::takeFlag(args, QStringLiteral("--list"))) {
        if (!args.isEmpty())
            return cli::fail(inv, QStringLiteral("scan --list takes no other arguments"));
        return listDevices(inv);
    }
    ScanSettings settings;
    settings.device = cli::takeOption(args, QStringLiteral("--device"));
    const QString dpi = cli::takeOption(args, QStringLiteral("--resolution"));
    const QString mode = cli::takeOption(args, QStringLiteral("--mode"), QStringLiteral("color"));
    const QString source = cli::takeOption(args, QStringLiteral("--source"), QStringLiteral("flatbed"));
    const QString page = cli::takeOption(args, QStringLiteral("--page"), QStringLiteral("a4"));
    const QStringList options = cli::takeOptions(args, QStringLiteral("--option"));
    const QString out = cli::takeOption(args, QStringLiteral("--out"));
    if (out.isEmpty())
        return cli::fail(inv, QStringLiteral("scan needs --out FILE.jpeg (or --list)"));
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument %1").arg(args.first()));
    if (!dpi.isEmpty()) {
        bool ok = false;
        // toInt leaves 0 for a text that is no number. Without --resolution this block is skipped
        // and ScanSettings keeps its own value.
        settings.resolution = dpi.toInt(&ok);
        if (!ok || settings.resolution < 1 || settings.resolution > 19200)
            return cli::fail(inv, QStringLiteral("--resolution must be a number of dots per inch"));
    }
    if (!pick(mode, {{"color", ScanMode::Color}, {"gray", ScanMode::Gray}, {"lineart", ScanMode::Lineart}},
              &settings.mode))
        return cli::fail(inv, QStringLiteral("--mode must be color, gray or lineart"));
    if (!pick(source, {{"flatbed", ScanSource::Flatbed}, {"adf", ScanSource::Feeder}}, &settings.source))
        return cli::fail(inv, QStringLiteral("--source must be flatbed or adf"));
    if (!pick(page, {{"a4", PageSize::A4}, {"a5", PageSize::A5}, {"letter", PageSize::Letter}, {"full", PageSize::Full}},
              &settings.page))
        return cli::fail(inv, QStringLiteral("--page must be a4, a5, letter or full"));
    for (const QString& o : options) {
        const qsizetype eq = o.indexOf(QLatin1Char('='));
        // Covers both a missing "=" (-1) and an empty name (0). The split is at the first "=", so
        // a=b=c sets a to b=c, and an empty value is accepted.
        if (eq <= 0)
            return cli::fail(inv, QStringLiteral("--option needs NAME=VALUE"));
        settings.backendOptions.append({o.left(eq), o.mid(eq + 1)});
    }

    // The order of these locals is the clean-up order reversed: the temporary folder goes first,
    // then the interrupt thread is joined, then the scanner is destroyed, and the SANE session
    // closes last. Moving one could leave the thread cancelling a scanner that is gone.
    const SaneSessionEnd end;
    SaneScanner scanner;
    // Before the temporary folder exists, so that no interrupt can leave it behind.
    const InterruptCancelsScan interrupt(scanner);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return cli::fail(inv, QStringLiteral("no temporary folder"));
    ScanToFiles files(scratch.path());
    // Pages are first kept in the scratch folder and reach their final names after the scan has
    // ended.
    const SaneScanner::Outcome outcome =
        scanner.scan(settings, [&files](int p, const QImage& image) { return files.keep(p, image); });
    if (outcome.status == ScanStatus::NoService)
        return cli::fail(inv, QStringLiteral("the scanning library (SANE) cannot be started"));
    if (outcome.status == ScanStatus::NoDevice)
        return cli::fail(inv, QStringLiteral("no scanner found"));
    // Pages read before a failure are still written: paper that went through the
    // feeder is not fed again.
    const bool numbered = settings.source == ScanSource::Feeder;
    for (int i = 0; i < files.files().size(); ++i) {
        QFile jpeg(files.files().at(i));
        const QString target = pagePath(out, i, numbered);
        QString error;
        // A path is printed once its file is complete, so a script can use each line it reads. If
        // one write fails, the pages written before it stay.
        if (!jpeg.open(QIODevice::ReadOnly) || !writeFileAtomically(target, jpeg.readAll(), &error))
            return cli::fail(inv, QStringLiteral("%1: cannot be written %2").arg(target, error));
        inv.out << target << '\n';
    }
    // An interrupt that comes too late to stop the scan leaves the outcome ok, and the verb then
    // ends with 0.
    if (interrupt.interrupted() && !outcome.ok()) {
        cli::fail(inv, QStringLiteral("scan cancelled by an interrupt (Ctrl-C); %1 page(s) written")
                           .arg(files.files().size()));
        // The shell convention for a program ended by SIGINT: 128 plus signal number 2. A scan
        // cancelled by SIGTERM returns it too.
        return 130;
    }
    if (!outcome.ok())
        return cli::fail(inv, QStringLiteral("scan failed: %1").arg(statusLine(outcome.status, outcome.detail)));
    return 0;
}

} // namespace

// The choices named here repeat those given to pick in scanVerb, so a new mode, source or page
// size belongs in both.
CLI_VERB(QStringLiteral("scan"),
         QStringLiteral("scan --list                               one scanner a line: name, vendor, model, type\n"
                        "  scan [--device NAME] [--resolution DPI] [--mode color|gray|lineart] [--source flatbed|adf]\n"
                        "       [--page a4|a5|letter|full] [--option NAME=VALUE]... --out FILE.jpeg\n"
                        "                                            one page (adf: every page, FILE_1.jpeg ...);\n"
                        "                                            Ctrl-C cancels at the scanner, writes the pages\n"
                        "                                            read so far and exits with 130"),
         scanVerb);
