#include "pdf/PdfPageRenderer.h"
#include "base/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <poppler-qt6.h>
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

void quietPoppler(const QString&, const QVariant&) {}

std::unique_ptr<Poppler::Document> openDocument(const QString& path)
{
    // A damaged file is answered by our result, not by poppler's lines on stderr.
    static const bool quiet = (Poppler::setDebugErrorFunction(quietPoppler, QVariant()), true);
    Q_UNUSED(quiet);
    // Read from the file, not from a copy in memory: a scanned PDF holds tens of MB
    // of pictures, and only the page being drawn needs them.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked())
        return nullptr;
    // What pdftoppm does by default: smooth text and vector edges.
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return doc;
}

// libturbojpeg straight from the rendered buffer: no conversion to RGB888 first.
QByteArray encodeJpeg(const QImage& rendered, int quality)
{
    QImage image = rendered;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    // Pixels of a rendered page are opaque; in memory a 32-bit Qt pixel is B, G, R, A.
    tjhandle handle = tjInitCompress();
    if (!handle)
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, image.constBits(), image.width(),
                               static_cast<int>(image.bytesPerLine()), image.height(),
                               Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB, &out, &size,
                               TJSAMP_420, quality, TJFLAG_FASTDCT);
    QByteArray bytes;
    if (rc == 0 && out)
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Each page in flight holds its bitmap, and for a scanned page also poppler's
// scaled copy of the picture: about twice 35 MB for A4 at 300 dpi. Large pages go
// one at a time so a conversion stays near pdftoppm's memory; small ones use
// every core.
int defaultThreads(Poppler::Document& doc, int dpi)
{
    constexpr double kParallelBitmapBytes = 16.0 * 1024 * 1024;
    const std::unique_ptr<Poppler::Page> page = doc.page(0);
    const QSizeF points = page ? page->pageSizeF() : QSizeF();
    const double bytes = points.width() * dpi / 72.0 * points.height() * dpi / 72.0 * 4.0;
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
    std::unique_ptr<Poppler::Document> first = openDocument(pdfPath);
    if (!first)
        return result;
    const int pages = first->numPages();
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
    auto renderPage = [&](Poppler::Document& doc, int i) {
        std::unique_ptr<Poppler::Page> page = doc.page(i);
        if (!page)
            return char(0);
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            return char(0);
        return char(writeFile(jpegNameFor(pdfPath, i + 1), encodeJpeg(image, quality)));
    };
    auto work = [&](std::unique_ptr<Poppler::Document> doc) {
        if (!doc)
            doc = openDocument(pdfPath);
        if (!doc)
            return;
        for (int i = next++; i < pages; i = next++) {
            if (control && control->cancel)
                return;
            ok[static_cast<size_t>(i)] = renderPage(*doc, i);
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
