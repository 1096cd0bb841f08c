#pragma once
#include "textread/FileTextReader.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// What one child may spend on one file. A file that breaks a limit is marked unreadable
// with the limit as its reason; the pages read before are kept.
struct TextReaderLimits
{
    // Address space of the child. The recognition models and the libraries take about
    // 0.5 GiB of it, a page drawn at the pixel bound 0.15 GiB, recognising it some more.
    static constexpr qint64 kMemoryMiB = 2048;
    // Processor time (not wall time: a reader at the lowest priority may wait long for
    // its turn). A scanned A4 page takes 5 to 30 seconds.
    static constexpr int kCpuSecondsPerPage = 180;
    static constexpr int kCpuSecondsPerFile = 2 * 60 * 60;
    static constexpr int kPagesPerFile = 2000;
    // Text of one file, as UTF-8.
    static constexpr int kTextMiBPerFile = 16;

    qint64 memoryMiB = kMemoryMiB;
    int cpuSecondsPerPage = kCpuSecondsPerPage;
    int cpuSecondsPerFile = kCpuSecondsPerFile;
    int pagesPerFile = kPagesPerFile;
    int textMiBPerFile = kTextMiBPerFile;

    // The constants, each replaced by its environment variable when that holds a positive
    // number: SKRYTNIK_TEXT_MEMORY_MB, SKRYTNIK_TEXT_PAGE_SECONDS,
    // SKRYTNIK_TEXT_FILE_SECONDS, SKRYTNIK_TEXT_PAGES, SKRYTNIK_TEXT_MB.
    static TextReaderLimits fromEnvironment();
};

// The frames the child writes to its standard output, one after the other:
//   "pages N\n"                    the file has N pages (before the last frame)
//   "page I K LEN\n" + LEN bytes   page I (from 0), K: t text layer, r recognised, f failed
//   "end STATE LEN\n" + LEN bytes  the last frame; the bytes are the reason (UTF-8)
// STATE: read, notext, unreadable, nodata (no recognition data: not the file's fault),
// pages (more pages than asked for), text (more text than allowed), memory.
namespace TextReaderFrames {
QByteArray pages(int count);
QByteArray page(const PageText& page);
QByteArray end(const QByteArray& state, const QString& reason = {});

// The child's exit codes when it could not write its last frame.
constexpr int kExitMemory = 3;
constexpr int kExitUsage = 4;
} // namespace TextReaderFrames

// Reads one file in a child process (`skrytnik-textreader`) under the limits, so that a
// file that takes all memory, never ends or crashes the libraries takes nothing else down.
class TextReaderProcess
{
public:
    static constexpr const char* kProgramName = "skrytnik-textreader";

    struct Result
    {
        enum class End {
            Read,              // every page up to the page limit
            NoText,            // a file without text to read
            Unreadable,        // reason says why, with the limit broken if one was
            Stopped,           // cancelled: the pages handed over are all there is
            Interrupted,       // the child was killed from outside: worth another try
            Failed,            // not the file's fault (no recognition data, no child): reason
        };
        End end = End::Failed;
        QString reason;
        int pages = 0;         // pages the file has, when the child said
    };
    // Called for every page in order; false stops the child.
    using PageSink = std::function<bool(const PageText&)>;

    // program: the child's path; empty finds it (programPath()).
    explicit TextReaderProcess(const QString& program = {}, const TextReaderLimits& limits = TextReaderLimits::fromEnvironment());

    // Reads path from firstPage on. cancel, when set, stops the child within a fraction
    // of a second.
    Result read(const QString& path, int firstPage, const PageSink& sink, const std::atomic_bool* cancel = nullptr);

    const TextReaderLimits& limits() const { return m_limits; }
    const QString& program() const { return m_program; }

    // The child beside the running program (the build folder, the portable edition), or
    // in the installed tree's libexec folder; SKRYTNIK_TEXTREADER names another.
    static QString programPath();

private:
    QString m_program;
    TextReaderLimits m_limits;
};
