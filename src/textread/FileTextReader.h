#pragma once
#include <QString>

#include <atomic>

class OcrEngine;

// What reading one stored file gave.
struct FileText
{
    enum class State { Read = 1, Unreadable = 2, NoText = 3 };
    State state = State::NoText;
    QString text;           // pages separated by a form feed
    QString language;       // the recognition languages when a page was recognised, else empty
    QString reason;         // why the file is unreadable
    int pages = 0;
    int recognisedPages = 0;
    bool stopped = false;   // cancelled part way (or no recognition data: reason): nothing is kept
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

    explicit FileTextReader(OcrEngine& engine, const std::atomic_bool* cancel = nullptr)
        : m_engine(engine), m_cancel(cancel) {}

    FileText read(const QString& path);

    // Whether the file's name says it can hold text this reader reads.
    static bool canHoldText(const QString& path);
    // Blanks tidied: runs of spaces and tabs become one space, lines are trimmed,
    // empty lines dropped; line breaks stay.
    static QString tidy(const QString& text);

private:
    FileText readPdf(const QString& path);
    FileText readPicture(const QString& path);
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    OcrEngine& m_engine;
    const std::atomic_bool* m_cancel;
};
