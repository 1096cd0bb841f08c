/*
 * Draws pictures, each on a sheet from ImageTools::RenderSheet, onto the pages of a PDF held in
 * memory, then has pdfassembly finish it and write the target. While pages are drawn, text layers
 * are collected with their page numbers and positions; they are added once the drawn PDF has been
 * closed and loaded again. The target is passed on only in the last step, so earlier failures
 * return without touching it. Callers fill SourceList and the options before calling
 * WriteImagesPdf.
 */
#include "attachments/ImagesToPdf.h"

#include "attachments/FileNames.h"
#include "attachments/ImageTools.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// Pictures keep their pixel size on the sheet.
const int kKeepPixelSize = 9999999;
// A4 at 300 dpi, less the sheet's border.
const QSize kA4At300Dpi(2480 - 10, 3508 - 10);

QPageLayout layoutFor(bool fitToA4, const QSizeF& sheet)
{
    // ExactMatch keeps the sheet's own size; other policies may swap it for a standard size close
    // to it.
    const QPageSize size = fitToA4 ? QPageSize(QPageSize::A4)
                                   : QPageSize(sheet, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

pdfassembly::DocumentInfo ImagesToPdf::documentInfo()
{
    pdfassembly::DocumentInfo info;
    info.author = pdfassembly::kProgramAuthor;
    info.title = QStringLiteral("Eksport z programu Skrytnik");
    info.subject = QStringLiteral("Program Skrytnik");
    info.creator = QStringLiteral("Skrytnik");
    info.centerWindow = true;
    return info;
}

QRectF ImagesToPdf::placeOnPage(const QSizeF& pageSize, double w, double h)
{
    const double pw = pageSize.width();
    const double ph = pageSize.height();
    // The larger ratio makes both sides fit: a 1190 by 842 sheet on 595 by 842 points has ratios 2
    // and 1 and is drawn 595 by 421. A sheet smaller than the page both ways keeps scale 1 instead
    // of being enlarged; one 110 by 210 gets x = floor(485 / 2) = 242.
    double scale = std::max(w / pw, h / ph);
    if (pw > w && ph > h)
        scale = 1.0;
    const double width = w / scale;
    const double height = h / scale;
    const long spare = static_cast<long>(pw - width);   // cut to a whole number
    const double x = spare > 0 ? std::floor(spare / 2.0) : 0.0;
    return QRectF(x, 0.0, width, height);
}

QRectF ImagesToPdf::pictureOnPage(const QRectF& place, const QSize& sheet, double pageHeight)
{
    const double scale = place.width() / sheet.width();
    const double w = (sheet.width() - 10) * scale, h = (sheet.height() - 10) * scale;
    const double left = place.left() + 5 * scale, top = place.top() + 5 * scale;
    // PDF measures from the bottom edge, the painter from the top. For that 110 by 210 sheet at x
    // = 242 on a page 842 high, the picture is 100 by 200 at left 247 and bottom 842 - 5 - 200 =
    // 637.
    return QRectF(left, pageHeight - top - h, w, h);
}

// A negative pageIndex writes all sources, otherwise just that one. The return value decides:
// LastError can be set on success too, when an unreadable picture was let through as a blank page.
bool ImagesToPdf::WriteImagesPdf(int pageIndex, bool fitToA4, const QString& target)
{
    LastError.clear();
    Unreadable.clear();
    if (pageIndex >= SourceList.size())
        return false;
    const QSizeF a4 = QPageSize(QPageSize::A4).sizePoints();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);   // one device pixel is one point
    writer.setCreator(QStringLiteral("Skrytnik"));
    QPainter painter;
    std::vector<pdfassembly::Overlay> textLayers;

    bool firstPage = true;
    int pageNumber = -1;
    for (qsizetype i = 0; i < SourceList.size(); ++i) {
        if (pageIndex >= 0 && i != pageIndex)
            continue;
        const QString& path = SourceList.at(i);
        // Rendered in memory: the sheet goes into the PDF once, JPEG-compressed,
        // without a scratch file in between.
        // On an A4 page more than 300 dpi is never seen or printed: big scans are
        // decoded down to that.
        const QImage sheet = !IsImageFile(path) ? QImage()
                             : fitToA4          ? ImageTools::RenderSheet(path, kA4At300Dpi)
                                                : ImageTools::RenderSheet(path, kKeepPixelSize);
        if (IsImageFile(path) && sheet.isNull()) {
            // Never silent: the caller learns of it, and a strict caller gets no file.
            Unreadable << path;
            LastError = QStringLiteral("%1: the picture cannot be read").arg(path);
            if (FailOnUnreadablePictures)
                return false;
        }
        const QSizeF sheetSize = sheet.isNull() ? a4 : QSizeF(sheet.size());
        // The layout set before a page begins applies to that page.
        writer.setPageLayout(layoutFor(fitToA4 || sheet.isNull(), sheetSize));
        // Counts pages written, not sources: with a single pageIndex chosen, its page is still 0.
        ++pageNumber;
        if (firstPage) {
            if (!painter.begin(&writer))
                return false;
            firstPage = false;
        } else {
            writer.newPage();
        }
        // An unreadable picture or a file of another kind keeps its blank A4 page, so later pages
        // stay in step with SourceList.
        if (sheet.isNull())
            continue;
        const QRectF place = fitToA4 ? placeOnPage(a4, sheet.width(), sheet.height())
                                     : QRectF(QPointF(0, 0), sheetSize);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(place, sheet, sheet.rect());
        if (TextLayer) {
            const QSizeF pageSize = fitToA4 ? a4 : sheetSize;
            pdfassembly::Overlay layer;
            layer.page = pageNumber;
            layer.rect = pictureOnPage(place, sheet.size(), pageSize.height());
            const QImage picture = sheet.copy(5, 5, sheet.width() - 10, sheet.height() - 10);
            // Unscaled pages (one pixel a point) carry scans: their usual resolution.
            const int dpi = fitToA4 ? qBound(70, qRound(picture.width() * 72.0 / layer.rect.width()), 1200) : 300;
            QString why;
            if (!TextLayer(picture, dpi, &layer.pdf, &why)) {
                LastError = QStringLiteral("%1: the text cannot be recognised: %2").arg(path, why);
                return false;
            }
            textLayers.push_back(std::move(layer));
        }
    }
    if (firstPage)
        return false;
    // Ending the painter completes the PDF in the buffer; it cannot be loaded before that.
    painter.end();

    const auto drawn = pdfassembly::LoadedPdf::fromBytes(buffer.data(), QStringLiteral("pictures"));
    if (!drawn)
        return false;
    if (!textLayers.empty() && !pdfassembly::addOverlays(*drawn, textLayers, &LastError))
        return false;
    return pdfassembly::writeAssembled(*drawn, {}, 0, documentInfo(), target);
}

// The shared object keeps SourceList and its options between calls, as WriteImagesPdf resets only
// LastError and Unreadable.
ImagesToPdf& imagesToPdf()
{
    static ImagesToPdf writer;
    return writer;
}
