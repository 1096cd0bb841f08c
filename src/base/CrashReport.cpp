#include "base/CrashReport.h"
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crashreport {

namespace {

const char kAnnounced[] = "zgloszone.txt";
const char kPrefix[] = "awaria-";

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr int kMaxThreads = 64;

// Everything the handler needs, made before any crash.
char g_folder[4096];
char g_program[64];
char g_version[64];
int g_dumpSignal = 0;
std::atomic<int> g_dumpFd{-1};
std::atomic<long> g_answered{0};   // the thread that wrote its backtrace last
std::atomic<long> g_crashingThread{0};
alignas(16) char g_altStack[64 * 1024];

void copyInto(char* target, std::size_t size, const QByteArray& text)
{
    const std::size_t n = std::min<std::size_t>(size - 1, std::size_t(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = 0;
}

// --- async-signal-safe helpers: no allocation, no stdio, no locks ---

long threadId()
{
    return long(syscall(SYS_gettid));
}

void put(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= std::size_t(n);
    }
}

// Decimal digits of v (at least width of them) into out, 0-terminated.
void digits(char* out, unsigned long v, int width = 1)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        tmp[n++] = '0';
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    out[n] = 0;
}

void putNumber(int fd, unsigned long v, int width = 1)
{
    char text[24];
    digits(text, v, width);
    put(fd, text);
}

void putHex(int fd, unsigned long v)
{
    char text[19] = "0x";
    int n = 2;
    bool started = false;
    for (int shift = 60; shift >= 0; shift -= 4) {
        const int d = int((v >> shift) & 0xF);
        if (d || started || shift == 0) {
            started = true;
            text[n++] = "0123456789abcdef"[d];
        }
    }
    text[n] = 0;
    put(fd, text);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

// UTC date and time of t as YYYYMMDD-HHMMSS (file name) and YYYY-MM-DD HH:MM:SS.
void utcTexts(std::time_t t, char* compact, char* readable)
{
    long days = long(t / 86400);
    long secs = long(t % 86400);
    // Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const unsigned long parts[6] = {(unsigned long)year, (unsigned long)month, (unsigned long)day,
                                    (unsigned long)(secs / 3600), (unsigned long)(secs / 60 % 60),
                                    (unsigned long)(secs % 60)};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    const char compactSep[6] = {0, 0, '-', 0, 0, 0};
    const char readableSep[6] = {'-', '-', ' ', ':', ':', 0};
    char* c = compact;
    char* r = readable;
    for (int i = 0; i < 6; ++i) {
        digits(c, parts[i], widths[i]);
        c += std::strlen(c);
        digits(r, parts[i], widths[i]);
        r += std::strlen(r);
        if (compactSep[i])
            *c++ = compactSep[i];
        if (readableSep[i])
            *r++ = readableSep[i];
    }
    *c = 0;
    *r = 0;
}

void append(char*& at, const char* end, const char* text)
{
    while (*text && at < end - 1)
        *at++ = *text++;
    *at = 0;
}

void putBacktrace(int fd)
{
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, n, fd);
}

// Another thread, asked by the crashing one: its own backtrace into the report.
void dumpThisThread(int)
{
    const int fd = g_dumpFd.load();
    if (fd < 0)
        return;
    put(fd, "\nWątek ");
    putNumber(fd, (unsigned long)threadId());
    put(fd, ":\n");
    putBacktrace(fd);
    g_answered.store(threadId());
}

void pauseBriefly()
{
    timespec ts{0, 1000000};   // 1 ms
    nanosleep(&ts, nullptr);
}

// Asks every other thread of the process for its backtrace, one after the other, each
// given at most half a second (a thread that cannot answer is named and skipped).
void dumpOtherThreads(int fd)
{
    const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const long self = threadId();
    const pid_t pid = getpid();
    alignas(8) char buffer[4096];
    int asked = 0;
    for (;;) {
        const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            struct Entry
            {
                unsigned long long ino;
                long long off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
            at += e->reclen;
            long tid = 0;
            const char* p = e->name;
            if (*p < '0' || *p > '9')
                continue;
            for (; *p >= '0' && *p <= '9'; ++p)
                tid = tid * 10 + (*p - '0');
            if (tid == self || asked >= kMaxThreads)
                continue;
            ++asked;
            if (syscall(SYS_tgkill, pid, tid, g_dumpSignal) != 0)
                continue;
            int waited = 0;
            while (g_answered.load() != tid && waited < 500) {
                pauseBriefly();
                ++waited;
            }
            if (g_answered.load() != tid) {
                put(fd, "\nWątek ");
                putNumber(fd, (unsigned long)tid);
                put(fd, ": nie odpowiedział\n");
            }
        }
    }
    close(dir);
}

void onCrash(int sig, siginfo_t* info, void*)
{
    const long self = threadId();
    long none = 0;
    if (!g_crashingThread.compare_exchange_strong(none, self)) {
        // A crash inside the report itself ends the process at once; another thread
        // crashing meanwhile waits for the first report to end the process.
        if (none == self) {
            signal(sig, SIG_DFL);
            raise(sig);
        }
        for (;;)
            pause();
    }

    char compact[32], readable[32];
    utcTexts(std::time(nullptr), compact, readable);
    char pidText[24];
    digits(pidText, (unsigned long)getpid());
    char path[sizeof g_folder + 160];
    char* at = path;
    const char* end = path + sizeof path;
    append(at, end, g_folder);
    append(at, end, kPrefix);
    append(at, end, g_program);
    append(at, end, "-");
    append(at, end, compact);
    append(at, end, "-");
    append(at, end, pidText);
    append(at, end, ".txt");

    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        put(fd, "Raport o awarii programu\n");
        put(fd, "Program: ");
        put(fd, g_program);
        put(fd, "\nWersja: ");
        put(fd, g_version);
        put(fd, "\nSygnał: ");
        putNumber(fd, (unsigned long)sig);
        put(fd, " (");
        put(fd, signalName(sig));
        put(fd, ")\n");
        // The faulting address, when the kernel raised the signal (a sent one has none).
        if (info && info->si_code > 0 && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
            put(fd, "Adres: ");
            putHex(fd, (unsigned long)info->si_addr);
            put(fd, "\n");
        }
        put(fd, "Czas (UTC): ");
        put(fd, readable);
        put(fd, "\nPID: ");
        put(fd, pidText);
        put(fd, "\n\nWątek ");
        putNumber(fd, (unsigned long)self);
        put(fd, " (awaria):\n");
        putBacktrace(fd);
        g_dumpFd.store(fd);
        dumpOtherThreads(fd);
        fsync(fd);
        // The file stays open: a late answering thread must not write into a reused number.
    }
    // Ends the process as the signal would have without us.
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

QString defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/varnhold/skrytnik")) + QLatin1Char('/');
}

void install(const QString& folder, const QString& program, const QString& version)
{
    QDir().mkpath(folder);
    QString withSlash = QDir::cleanPath(folder);
    if (!withSlash.endsWith(QLatin1Char('/')))
        withSlash += QLatin1Char('/');
    copyInto(g_folder, sizeof g_folder, QFile::encodeName(withSlash));
    copyInto(g_program, sizeof g_program, program.toUtf8());
    copyInto(g_version, sizeof g_version, version.toUtf8());

    // The first backtrace() loads the unwinder (it allocates): done now, not in a crash.
    void* frames[4];
    backtrace(frames, 4);

    // The sanitizers report crashes themselves; their handlers stay.
#if !defined(__SANITIZE_ADDRESS__)
    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);   // a stack overflow still gets its report

    g_dumpSignal = SIGRTMIN + 4;
    struct sigaction dump{};
    dump.sa_handler = dumpThisThread;
    sigemptyset(&dump.sa_mask);
    dump.sa_flags = SA_RESTART;
    sigaction(g_dumpSignal, &dump, nullptr);

    struct sigaction crash{};
    crash.sa_sigaction = onCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : kCrashSignals)
        sigaction(sig, &crash, nullptr);
#endif
}

QStringList takeUnannounced(const QString& folder, const QString& program)
{
    const QDir dir(folder);
    const QString announcedFile = dir.filePath(QLatin1String(kAnnounced));
    QFile list(announcedFile);
    QStringList announced;
    if (list.open(QIODevice::ReadOnly))
        announced = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    list.close();

    // "awaria-<program>-<date>-<time>-<pid>.txt": the date keeps "skrytnik" apart from "skrytnik-cli".
    const QRegularExpression ours(QLatin1String("^") + QLatin1String(kPrefix) +
                                  QRegularExpression::escape(program) + QLatin1String("-\\d{8}-\\d{6}-\\d+\\.txt$"));
    QStringList fresh;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (ours.match(name).hasMatch() && !announced.contains(name))
            fresh << name;
    if (fresh.isEmpty())
        return {};
    announced += fresh;
    writeFileAtomically(announcedFile, (announced.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    QStringList paths;
    for (const QString& name : fresh)
        paths << dir.filePath(name);
    return paths;
}

} // namespace crashreport
