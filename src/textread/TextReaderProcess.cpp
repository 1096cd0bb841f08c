/*
 * Reads one file's text in a separate child program, so that a crash or a runaway there ends the
 * child and not the caller. The frame functions build the same headers and payloads that read()
 * decodes, so the two must change together. read() starts the child under resource limits, passes
 * pages to the sink as they arrive and then turns the way the child ended into a Result. The order
 * of those last checks matters: a stop comes first, then a malformed answer, then the end frame,
 * then the exit code or signal.
 */
#include "textread/TextReaderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifndef SKRYTNIK_LIBEXEC_FROM_BIN
// Pasted onto other string literals below, so a build that defines it must give a quoted literal.
#define SKRYTNIK_LIBEXEC_FROM_BIN "../libexec/skrytnik"
#endif

namespace {

// Unset, unparsable, zero and negative values give the fallback, so the environment cannot set a
// limit to zero.
int positiveFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Lowers a limit of the calling process; never raises what it inherited.
void lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit now{};
    if (getrlimit(resource, &now) != 0)
        return;
    rlimit wanted{soft, hard};
    // An unprivileged process may not raise a hard limit, and setrlimit() would then refuse the
    // whole change. With 600 and 605 wanted under an inherited hard limit of 300, both become 300.
    if (now.rlim_max != RLIM_INFINITY && wanted.rlim_max > now.rlim_max)
        wanted.rlim_max = now.rlim_max;
    if (wanted.rlim_cur > wanted.rlim_max)
        wanted.rlim_cur = wanted.rlim_max;
    setrlimit(resource, &wanted);
}

// AddressSanitizer reserves terabytes of address space for its shadow: under a limit
// of address space a sanitizer build's reader could not even start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines a macro and Clang answers through __has_feature; that test needs its own nested #if,
// as a preprocessor without it cannot parse the call.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

QByteArray frame(const QByteArray& header, const QByteArray& payload)
{
    // The size counts bytes and not characters, which lets the payload hold newlines: page 3 with
    // the recognised text żab is sent as "page 3 r 4", a newline and 4 bytes.
    return header + ' ' + QByteArray::number(payload.size()) + '\n' + payload;
}

} // namespace

TextReaderLimits TextReaderLimits::fromEnvironment()
{
    TextReaderLimits l;
    l.memoryMiB = positiveFromEnvironment("SKRYTNIK_TEXT_MEMORY_MB", int(kMemoryMiB));
    l.cpuSecondsPerPage = positiveFromEnvironment("SKRYTNIK_TEXT_PAGE_SECONDS", kCpuSecondsPerPage);
    l.cpuSecondsPerFile = positiveFromEnvironment("SKRYTNIK_TEXT_FILE_SECONDS", kCpuSecondsPerFile);
    l.pagesPerFile = positiveFromEnvironment("SKRYTNIK_TEXT_PAGES", kPagesPerFile);
    l.textMiBPerFile = positiveFromEnvironment("SKRYTNIK_TEXT_MB", kTextMiBPerFile);
    return l;
}

namespace TextReaderFrames {

QByteArray pages(int count)
{
    return QByteArrayLiteral("pages ") + QByteArray::number(count) + '\n';
}

QByteArray page(const PageText& page)
{
    const char kind = page.kind == PageText::Kind::Recognised ? 'r' : page.kind == PageText::Kind::Failed ? 'f' : 't';
    return frame(QByteArrayLiteral("page ") + QByteArray::number(page.index) + ' ' + kind, page.text.toUtf8());
}

QByteArray end(const QByteArray& state, const QString& reason)
{
    // state must be one word without spaces, since read() expects exactly three parts in this
    // header.
    return frame(QByteArrayLiteral("end ") + state, reason.toUtf8());
}

} // namespace TextReaderFrames

TextReaderProcess::TextReaderProcess(const QString& program, const TextReaderLimits& limits)
    : m_program(program.isEmpty() ? programPath() : program), m_limits(limits)
{
}

QString TextReaderProcess::programPath()
{
    const QString named = qEnvironmentVariable("SKRYTNIK_TEXTREADER");
    if (!named.isEmpty())
        return named;
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(kProgramName);
    const QStringList candidates = {
        bin.filePath(QStringLiteral(SKRYTNIK_LIBEXEC_FROM_BIN "/") + name),   // installed: bin/ beside libexec/
        bin.filePath(QStringLiteral("libexec/skrytnik/") + name),             // the build folder
        bin.filePath(name),                                                    // the portable edition
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    // With no executable candidate, the installed path is returned, so the message of the failed
    // start names that place.
    return QDir::cleanPath(candidates.first());
}

TextReaderProcess::Result TextReaderProcess::read(const QString& path, int firstPage, const PageSink& sink,
                                                  const std::atomic_bool* cancel)
{
    Result result;
    // Bounds the length a header may announce, so a larger one is refused before its payload is
    // awaited. A limit of 16 MiB gives 16781312 bytes; qint64 keeps the product from overflowing
    // an int.
    const qint64 maxFrame = qint64(m_limits.textMiBPerFile) * 1024 * 1024 + 4096;
    QProcess child;
    child.setProgram(m_program);
    // Memory and CPU time per file are enforced by the system limits below; the limits on pages,
    // seconds a page and text size are passed to the child. By convention -- ends the options, so
    // a path may start with a dash.
    child.setArguments({QStringLiteral("--from"), QString::number(firstPage), QStringLiteral("--pages"),
                        QString::number(m_limits.pagesPerFile), QStringLiteral("--page-seconds"),
                        QString::number(m_limits.cpuSecondsPerPage), QStringLiteral("--text-mb"),
                        QString::number(m_limits.textMiBPerFile), QStringLiteral("--"), path});
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(m_limits.memoryMiB) * 1024 * 1024;
    const rlim_t cpu = rlim_t(m_limits.cpuSecondsPerFile);
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: only calls safe there.
    child.setChildProcessModifier([memory, cpu, parent] {
        if (!kAddressSanitizer)
            lowerLimit(RLIMIT_AS, memory, memory);
        // The soft limit sends SIGXCPU, which ends the child; the hard one kills it.
        lowerLimit(RLIMIT_CPU, cpu, cpu + 5);
        lowerLimit(RLIMIT_CORE, 0, 0);
        // Killed with the thread that started it: a killed `ocr` leaves no reader behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl() took effect, no signal will come, but getppid()
        // already names another process.
        if (getppid() != parent)
            _exit(1);
    });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(60000)) {
        result.reason = QStringLiteral("Nie można uruchomić programu odczytu tekstu %1: %2").arg(m_program, child.errorString());
        return result;
    }

    QByteArray buffer;
    // The index the next page must have; it also equals the number of pages delivered when reading
    // began at 0.
    int nextPage = firstPage;
    bool ended = false, killed = false, broken = false, stopped = false;
    QByteArray endState;
    QString endReason;
    // Takes the whole frames from the front of buffer; false when a frame is malformed.
    auto takeFrames = [&]() -> bool {
        for (;;) {
            const qsizetype newline = buffer.indexOf('\n');
            // Headers are short: 256 bytes without a newline cannot be one that is still arriving.
            if (newline < 0)
                return buffer.size() < 256;
            const QList<QByteArray> parts = buffer.left(newline).split(' ');
            const QByteArray& tag = parts.first();
            if (tag == "pages" && parts.size() == 2) {
                result.pages = parts.at(1).toInt();
                buffer.remove(0, newline + 1);
                continue;
            }
            if (!((tag == "page" && parts.size() == 4) || (tag == "end" && parts.size() == 3)))
                return false;
            bool ok = false;
            const qint64 length = parts.last().toLongLong(&ok);
            if (!ok || length < 0 || length > maxFrame)
                return false;
            // Nothing of this frame was removed yet, so its header is parsed again once more bytes
            // are in.
            if (buffer.size() < newline + 1 + length)
                return true;   // the rest is on its way
            const QString text = QString::fromUtf8(buffer.constData() + newline + 1, length);
            buffer.remove(0, newline + 1 + length);
            if (tag == "end") {
                ended = true;
                endState = parts.at(1);
                endReason = text;
                // The end frame must be the last thing sent; bytes behind it in the buffer make
                // the answer malformed.
                return buffer.isEmpty();
            }
            PageText page;
            page.index = parts.at(1).toInt(&ok);
            // Pages must come without gaps or repeats: after a start at 4, page 5 is accepted only
            // once 4 has come.
            if (!ok || page.index != nextPage || ended)
                return false;
            const QByteArray& kind = parts.at(2);
            page.kind = kind == "r" ? PageText::Kind::Recognised : kind == "f" ? PageText::Kind::Failed : PageText::Kind::TextLayer;
            page.text = text;
            ++nextPage;
            if (!sink(page)) {
                stopped = true;
                return true;
            }
        }
    };
    for (;;) {
        if (cancel && cancel->load()) {
            stopped = true;
            break;
        }
        // Sampled before the output is read: a child that ends during the wait gets one more
        // round, which picks up its last bytes.
        const bool running = child.state() != QProcess::NotRunning;
        // waitForFinished sleeps (and gathers output) when the output is closed early.
        if (running && !child.waitForReadyRead(100))
            child.waitForFinished(50);
        buffer += child.readAllStandardOutput();
        if (!takeFrames()) {
            broken = true;
            break;
        }
        if (stopped || ended || !running)
            break;
    }
    if (child.state() != QProcess::NotRunning) {
        // After a proper end frame the child may exit by itself; after a stop or a malformed
        // answer it is killed, as it may still be working.
        if (!ended || stopped || broken) {
            child.kill();
            killed = true;
        }
        child.waitForFinished(-1);
    }

    // With pages 0 to 2 delivered, nextPage is 3 and the messages name page 4.
    const int brokeOn = nextPage + 1;   // the page being read when it ended, from 1
    auto unreadable = [&](const QString& reason) {
        result.end = Result::End::Unreadable;
        result.reason = reason;
        return result;
    };
    if (stopped) {
        result.end = Result::End::Stopped;
        return result;
    }
    if (broken)
        return unreadable(QStringLiteral("Program odczytu tekstu podał błędną odpowiedź przy stronie %1.").arg(brokeOn));
    if (ended) {
        // The word nodata sets only the reason and leaves end at its initial value; a word not
        // listed here counts as a wrong answer.
        if (endState == "read")
            result.end = Result::End::Read;
        else if (endState == "notext")
            result.end = Result::End::NoText;
        else if (endState == "unreadable")
            return unreadable(endReason);
        else if (endState == "nodata")
            result.reason = endReason;   // Failed
        else if (endState == "pages")
            return unreadable(QStringLiteral("Plik ma %1 stron; odczytano pierwsze %2 (limit stron jednego pliku).")
                                  .arg(result.pages).arg(m_limits.pagesPerFile));
        else if (endState == "text")
            return unreadable(QStringLiteral("Plik ma więcej niż %1 MB tekstu; zachowano tekst pierwszych %2 stron "
                                             "(limit tekstu jednego pliku).").arg(m_limits.textMiBPerFile).arg(nextPage));
        else if (endState == "memory")
            return unreadable(QStringLiteral("Odczyt strony %1 przekroczył limit pamięci (%2 MB).").arg(brokeOn).arg(m_limits.memoryMiB));
        else
            return unreadable(QStringLiteral("Program odczytu tekstu podał błędną odpowiedź przy stronie %1.").arg(brokeOn));
        return result;
    }
    // From here on no end frame came, so the exit code or the signal must explain why.
    if (child.exitStatus() == QProcess::NormalExit) {
        if (child.exitCode() == TextReaderFrames::kExitMemory)
            return unreadable(QStringLiteral("Odczyt strony %1 przekroczył limit pamięci (%2 MB).").arg(brokeOn).arg(m_limits.memoryMiB));
        return unreadable(QStringLiteral("Program odczytu tekstu zakończył się błędem %1 przy stronie %2.")
                              .arg(child.exitCode()).arg(brokeOn));
    }
    // Ended by a signal: for a crash exitCode() is the signal's number.
    const int signal = child.exitCode();
    if (signal == SIGXCPU)
        return unreadable(QStringLiteral("Odczyt strony %1 przekroczył limit czasu (%2 s na stronę, %3 min na plik).")
                              .arg(brokeOn).arg(m_limits.cpuSecondsPerPage).arg(m_limits.cpuSecondsPerFile / 60));
    // These signals are taken as coming from outside, so the file itself is not marked unreadable.
    // Others, such as SIGSEGV, fall through to the last return.
    if (!killed && (signal == SIGKILL || signal == SIGTERM || signal == SIGINT || signal == SIGHUP)) {
        result.end = Result::End::Interrupted;
        result.reason = QStringLiteral("Odczyt pliku przerwano przy stronie %1 (sygnał %2).").arg(brokeOn).arg(signal);
        return result;
    }
    return unreadable(QStringLiteral("Program odczytu tekstu przerwał pracę przy stronie %1 (sygnał %2: %3).")
                          .arg(brokeOn).arg(signal).arg(QString::fromLocal8Bit(strsignal(signal))));
}
