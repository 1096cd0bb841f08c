// skrytnik-textreader: reads the text of one stored file for the program and writes it
// to standard output page by page (the frames of textread/TextReaderProcess.h). It runs
// as a child under limits of memory and processor time set by its parent, so a file
// that breaks them takes only this process down.
//   skrytnik-textreader [--from N] [--pages MAX] [--page-seconds S] [--text-mb M] -- FILE
#include "textread/FileTextReader.h"
#include "textread/OcrEngine.h"
#include "textread/TextReaderProcess.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <exception>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace {

bool writeAll(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// The last frame when memory ran out, made before it did.
QByteArray g_memoryFrame;

[[noreturn]] void outOfMemory()
{
    if (!g_memoryFrame.isEmpty())
        (void)!::write(STDOUT_FILENO, g_memoryFrame.constData(), size_t(g_memoryFrame.size()));
    _exit(TextReaderFrames::kExitMemory);
}

// An allocation that fails where no exception may pass (a noexcept function, a
// destructor) ends in terminate: it is still the memory limit.
[[noreturn]] void terminated()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        } catch (...) {
        }
    }
    _exit(TextReaderFrames::kExitUsage + 1);
}

// Before each page: this page may use seconds of processor time, and never more than
// the file's limit the parent set.
void limitPageTime(int seconds)
{
    rlimit limit{};
    rusage used{};
    if (seconds <= 0 || getrlimit(RLIMIT_CPU, &limit) != 0 || getrusage(RUSAGE_SELF, &used) != 0)
        return;
    const rlim_t spent = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
    rlim_t soft = spent + rlim_t(seconds);
    if (limit.rlim_max != RLIM_INFINITY && soft >= limit.rlim_max)
        soft = limit.rlim_max > 5 ? limit.rlim_max - 5 : limit.rlim_max;
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_CPU, &limit);
}

int usage()
{
    fprintf(stderr, "usage: skrytnik-textreader [--from N] [--pages MAX] [--page-seconds S] [--text-mb M] -- FILE\n");
    return TextReaderFrames::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    g_memoryFrame = TextReaderFrames::end(QByteArrayLiteral("memory"));
    std::set_new_handler(nullptr);
    std::set_terminate(terminated);
    // The picture formats are plugins; no window system is needed.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int firstPage = 0, pageLimit = TextReaderLimits::kPagesPerFile, pageSeconds = 0;
    qint64 textLimit = qint64(TextReaderLimits::kTextMiBPerFile) * 1024 * 1024;
    QString path;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool ok = true;
        if (arg == QLatin1String("--")) {
            if (args.size() != 1)
                return usage();
            path = args.takeFirst();
        } else if (arg == QLatin1String("--from") && !args.isEmpty()) {
            firstPage = args.takeFirst().toInt(&ok);
        } else if (arg == QLatin1String("--pages") && !args.isEmpty()) {
            pageLimit = args.takeFirst().toInt(&ok);
        } else if (arg == QLatin1String("--page-seconds") && !args.isEmpty()) {
            pageSeconds = args.takeFirst().toInt(&ok);
        } else if (arg == QLatin1String("--text-mb") && !args.isEmpty()) {
            textLimit = args.takeFirst().toLongLong(&ok) * 1024 * 1024;
        } else {
            return usage();
        }
        if (!ok || firstPage < 0 || pageLimit <= 0 || textLimit <= 0)
            return usage();
    }
    if (path.isEmpty())
        return usage();

    try {
        OcrEngine engine;
        FileTextReader reader(engine);
        qint64 textBytes = 0;
        bool tooMuchText = false;
        auto send = [&](const PageText& page) {
            const QByteArray bytes = page.text.toUtf8();
            if (textBytes + bytes.size() > textLimit) {
                tooMuchText = true;
                return false;
            }
            textBytes += bytes.size();
            if (!writeAll(TextReaderFrames::page(page)))
                _exit(1);   // the parent is gone
            limitPageTime(pageSeconds);
            return true;
        };
        limitPageTime(pageSeconds);
        const FileText result = reader.readPages(path, firstPage, pageLimit, [&](const PageText& page) {
            return send(page);
        });
        if (result.pages > 0)
            writeAll(TextReaderFrames::pages(result.pages));
        QByteArray end;
        if (tooMuchText)
            end = TextReaderFrames::end(QByteArrayLiteral("text"));
        else if (result.stopped)
            end = TextReaderFrames::end(QByteArrayLiteral("nodata"), result.reason);
        else if (result.state == FileText::State::Unreadable)
            end = TextReaderFrames::end(QByteArrayLiteral("unreadable"), result.reason);
        else if (result.state == FileText::State::NoText)
            end = TextReaderFrames::end(QByteArrayLiteral("notext"));
        else if (result.pastPageLimit)
            end = TextReaderFrames::end(QByteArrayLiteral("pages"));
        else
            end = TextReaderFrames::end(QByteArrayLiteral("read"));
        return writeAll(end) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}
