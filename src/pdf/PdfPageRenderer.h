#pragma once
#include <QString>
#include <QStringList>

#include <atomic>

// Renders every page of a PDF file to JPEG files beside it: "a.pdf" gives
// "a_1.jpeg", "a_2.jpeg" ... Pages may render in parallel, one poppler document
// per thread (poppler's renderer is single-threaded per document).
namespace pdfrender {

struct Result
{
    bool opened = false;     // false: not a PDF, unreadable or password-protected
    QStringList written;     // the JPEG files, in page order
    QStringList failed;      // pages that could not be rendered or written
};

// Name of the JPEG of page (1-based) of pdfPath.
QString jpegNameFor(const QString& pdfPath, int page);

// Lets another thread follow and stop a conversion: pages is set once the file is
// open, done counts finished pages; after cancel no further page is started.
struct Control
{
    std::atomic_int pages{0};
    std::atomic_int done{0};
    std::atomic_bool cancel{false};
};

// threads <= 0: one thread per core for small pages; pages of more than about
// 16 MB of bitmap (A4 at 300 dpi is 35 MB) go one at a time to bound memory.
Result renderToJpeg(const QString& pdfPath, int dpi = 300, int threads = 0, int quality = 85,
                    Control* control = nullptr);

} // namespace pdfrender
