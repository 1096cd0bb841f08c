#include "pdf/PdfPageRenderer.h"
#include "pdf/RgbJpegWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// poppler's own drawing classes, as pdftoppm uses them: the bindings draw into a
// fresh device per page and hand back a copy of the bitmap.
#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace pdfrender {
namespace {

// A 300 dpi A4 page is a bitmap of about 35 MB, more than glibc's largest mmap
// threshold: every page would get fresh mapped memory and pay a page fault per
// 4 KiB, which costs more than the drawing itself. For the length of a
// conversion large blocks come from the heap and stay there for the next page.
class KeepLargeBlocksOnTheHeap
{
public:
    KeepLargeBlocksOnTheHeap()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    }
    ~KeepLargeBlocksOnTheHeap()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_MAX, 65536);             // glibc's defaults
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
#endif
    }
};

void quietPoppler(ErrorCategory, Goffset, const char*) {}

// One open PDF and the device that draws its pages into a 3-byte RGB bitmap, as
// pdftoppm draws them (a 4-byte one costs a third more to fill, to scale a scanned
// page's picture into and to hold). The device lives as long as the document, so
// the bitmap and the glyph cache serve every page.
class PageDrawer
{
public:
    static std::unique_ptr<PageDrawer> open(const QString& path)
    {
        // Read from the file, not from a copy in memory: a scanned PDF holds tens of
        // MB of pictures, and only the page being drawn needs them.
        auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(QFile::encodeName(path).constData()));
        if (!doc->isOk())   // also a file locked by a password
            return nullptr;
        return std::unique_ptr<PageDrawer>(new PageDrawer(std::move(doc)));
    }

    int pages() const { return m_doc->getNumPages(); }

    // Bytes of the first page's bitmap at dpi: RGB and poppler's alpha plane.
    double firstPageBytes(int dpi) const
    {
        return m_doc->getPageCropWidth(1) * dpi / 72.0 * m_doc->getPageCropHeight(1) * dpi / 72.0 * 4.0;
    }

    // The drawn page (index from 0), valid until the next draw; null when the page
    // cannot be drawn.
    const SplashBitmap* draw(int index, int dpi)
    {
        if (!m_doc->getPage(index + 1))
            return nullptr;   // drawing nothing would leave the last page's bitmap
        m_doc->displayPageSlice(m_device.get(), index + 1, dpi, dpi, 0, false, true, false, -1, -1, -1, -1);
        const SplashBitmap* bitmap = m_device->getBitmap();
        if (!bitmap || !bitmap->getDataPtr() || bitmap->getMode() != splashModeRGB8)
            return nullptr;
        return bitmap;
    }

private:
    explicit PageDrawer(std::unique_ptr<PDFDoc> doc) : m_doc(std::move(doc))
    {
        SplashColor paper = {0xff, 0xff, 0xff, 0, 0, 0, 0, 0};
        m_device = std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper);
        // What pdftoppm does by default: smooth text and vector edges, no hinting.
        m_device->setFontAntialias(true);
        m_device->setVectorAntialias(true);
        m_device->setFreeTypeHinting(false, false);
        m_device->startDoc(m_doc.get());
    }

    std::unique_ptr<PDFDoc> m_doc;
    std::unique_ptr<SplashOutputDev> m_device;
};

// Each page in flight holds its bitmap (35 MB for A4 at 300 dpi) and, for a scanned
// page, poppler's scaled copy of the picture while it is drawn (26 MB). Large pages
// go one at a time so a conversion stays near pdftoppm's memory; small ones use
// every core.
int defaultThreads(const PageDrawer& drawer, int dpi)
{
    constexpr double kParallelBitmapBytes = 16.0 * 1024 * 1024;
    if (drawer.firstPageBytes(dpi) > kParallelBitmapBytes)
        return 1;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

QString jpegNameFor(const QString& pdfPath, int page)
{
    const QFileInfo info(pdfPath);
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(stem + QLatin1Char('_') + QString::number(page) + QStringLiteral(".jpeg"));
}

Result renderToJpeg(const QString& pdfPath, int dpi, int threads, int quality, Control* control)
{
    Result result;
    // poppler's settings (font lookup, character tables) for the length of the
    // conversion; shared with the other users of poppler in this process.
    const GlobalParamsIniter popplerSettings(quietPoppler);
    // A damaged file is answered by our result, not by poppler's lines on stderr. Set
    // here too, before any thread starts: the line above sets it only when it is the
    // first user of poppler in the process.
    setErrorCallback(quietPoppler);
    std::unique_ptr<PageDrawer> first = PageDrawer::open(pdfPath);
    if (!first)
        return result;
    const int pages = first->pages();
    if (pages <= 0)
        return result;
    result.opened = true;
    if (control)
        control->pages = pages;

    if (threads <= 0)
        threads = defaultThreads(*first, dpi);
    threads = std::min(threads, pages);

    KeepLargeBlocksOnTheHeap heap;
    std::vector<char> ok(static_cast<size_t>(pages), 0);
    std::atomic<int> next{0};
    auto renderPage = [&](PageDrawer& drawer, int i) {
        const SplashBitmap* bitmap = drawer.draw(i, dpi);
        if (!bitmap)
            return char(0);
        // The JPEG is encoded from the bitmap's own rows into the file.
        return char(writeRgbJpeg(jpegNameFor(pdfPath, i + 1), bitmap->getDataPtr(), bitmap->getWidth(),
                                 bitmap->getHeight(), bitmap->getRowSize(), quality));
    };
    auto work = [&](std::unique_ptr<PageDrawer> drawer) {
        if (!drawer)
            drawer = PageDrawer::open(pdfPath);
        if (!drawer)
            return;
        for (int i = next++; i < pages; i = next++) {
            if (control && control->cancel)
                return;
            ok[static_cast<size_t>(i)] = renderPage(*drawer, i);
            if (control)
                ++control->done;
        }
    };

    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, nullptr);
    work(std::move(first));
    for (std::thread& t : pool)
        t.join();

    // Pages never started after a cancel are neither written nor failed.
    const bool cancelled = control && control->cancel;
    for (int i = 0; i < pages; ++i) {
        if (ok[static_cast<size_t>(i)])
            result.written << jpegNameFor(pdfPath, i + 1);
        else if (!cancelled)
            result.failed << jpegNameFor(pdfPath, i + 1);
    }
    return result;
}

} // namespace pdfrender
