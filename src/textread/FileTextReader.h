#pragma once
#include <QString>

#include <atomic>
#include <climits>
#include <functional>

class OcrEngine;

// What reading one stored file gave.
struct FileText
{
    enum class State { Read = 1, Unreadable = 2, NoText = 3 };
    State state = State::NoText;
    QString text;           // pages separated by a form feed
    QString language;       // the recognition languages when a page was recognised, else empty
    QString reason;         // why the file is unreadable
    int pages = 0;          // pages the file has
    int recognisedPages = 0;
    bool stopped = false;   // cancelled part way (or no recognition data: reason): nothing is kept
    bool pastPageLimit = false;   // the file has more pages than were asked for
};

// One page as it is read: its tidied text (no form feed inside).
struct PageText
{
    enum class Kind { TextLayer, Recognised, Failed };
    int index = 0;
    Kind kind = Kind::TextLayer;
    QString text;
};

// Reads the text of a PDF file (its text layer; pages without one are recognised as
// pictures) or of a picture (recognised). Other files have no text to read.
// One page is in memory at a time, drawn at most at kDpi and kMaxPixels.
class FileTextReader
{
public:
    static constexpr int kDpi = 300;
    // A4 at 300 dpi is 8.7 million pixels; a bigger page is scaled down to this.
    static constexpr qint64 kMaxPixels = 36LL * 1000 * 1000;

    // Called for every page read; false stops the reading (the result is then stopped).
    using PageSink = std::function<bool(const PageText&)>;

    explicit FileTextReader(OcrEngine& engine, const std::atomic_bool* cancel = nullptr)
        : m_engine(engine), m_cancel(cancel) {}

    // The whole file at once.
    FileText read(const QString& path);
    // Pages firstPage .. pageLimit-1 (counted from 0), each handed to sink as soon as it is
    // read; the result holds the state, the reason and the page count, but no text.
    FileText readPages(const QString& path, int firstPage, int pageLimit, const PageSink& sink);

    // Whether the file's name says it can hold text this reader reads.
    static bool canHoldText(const QString& path);
    // Blanks tidied: runs of spaces and tabs become one space, lines are trimmed,
    // empty lines dropped; line breaks stay.
    static QString tidy(const QString& text);

private:
    FileText readPdf(const QString& path, int firstPage, int pageLimit, const PageSink& sink);
    FileText readPicture(const QString& path, int firstPage, int pageLimit, const PageSink& sink);
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    OcrEngine& m_engine;
    const std::atomic_bool* m_cancel;
};
