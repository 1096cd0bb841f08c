#include "pdf/PdfPageRenderer.h"
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <turbojpeg.h>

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

void quietPoppler(const std::string&, void*) {}

std::unique_ptr<poppler::document> openDocument(const QString& path)
{
    // A damaged file is answered by our result, not by poppler's lines on stderr.
    static const bool quiet = (poppler::set_debug_error_function(quietPoppler, nullptr), true);
    Q_UNUSED(quiet);
    // Read from the file, not from a copy in memory: a scanned PDF holds tens of MB
    // of pictures, and only the page being drawn needs them.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!doc || doc->is_locked())
        return nullptr;
    return doc;
}

// Three bytes a pixel, as pdftoppm draws: a 4-byte bitmap costs a third more to
// fill, to scale a scanned page's picture into and to hold.
std::unique_ptr<poppler::page_renderer> makeRenderer()
{
    auto renderer = std::make_unique<poppler::page_renderer>();
    renderer->set_image_format(poppler::image::format_rgb24);
    // What pdftoppm does by default: smooth text and vector edges, no hinting.
    renderer->set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer->set_render_hint(poppler::page_renderer::text_antialiasing, true);
    return renderer;
}

// libturbojpeg straight from the rendered rows, no conversion copy.
QByteArray encodeJpeg(const poppler::image& rendered, int quality)
{
    if (rendered.format() != poppler::image::format_rgb24 || rendered.width() <= 0 || rendered.height() <= 0)
        return {};
    tjhandle handle = tjInitCompress();
    if (!handle)
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, reinterpret_cast<const unsigned char*>(rendered.const_data()), rendered.width(),
                               rendered.bytes_per_row(), rendered.height(), TJPF_RGB, &out, &size, TJSAMP_420,
                               quality, TJFLAG_FASTDCT);
    QByteArray bytes;
    if (rc == 0 && out)
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Each page in flight holds its bitmap and, while it is drawn, either poppler's
// scaled copy of a scanned page's picture or the copy poppler hands back: about
// twice 26 MB for A4 at 300 dpi. Large pages go one at a time so a conversion
// stays near pdftoppm's memory; small ones use every core.
int defaultThreads(const poppler::document& doc, int dpi)
{
    constexpr double kParallelBitmapBytes = 16.0 * 1024 * 1024;
    const std::unique_ptr<poppler::page> page(doc.create_page(0));
    const poppler::rectf points = page ? page->page_rect() : poppler::rectf();
    const double bytes = points.width() * dpi / 72.0 * points.height() * dpi / 72.0 * 3.0;
    if (bytes > kParallelBitmapBytes)
        return 1;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    return writeFileAtomically(path, bytes);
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
    std::unique_ptr<poppler::document> first = openDocument(pdfPath);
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
    auto renderPage = [&](const poppler::document& doc, const poppler::page_renderer& renderer, int i) {
        const std::unique_ptr<poppler::page> page(doc.create_page(i));
        if (!page)
            return char(0);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        if (!image.is_valid())
            return char(0);
        return char(writeFile(jpegNameFor(pdfPath, i + 1), encodeJpeg(image, quality)));
    };
    auto work = [&](std::unique_ptr<poppler::document> doc) {
        if (!doc)
            doc = openDocument(pdfPath);
        if (!doc)
            return;
        const std::unique_ptr<poppler::page_renderer> renderer = makeRenderer();
        for (int i = next++; i < pages; i = next++) {
            if (control && control->cancel)
                return;
            ok[static_cast<size_t>(i)] = renderPage(*doc, *renderer, i);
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
