#include "pdf/PagePreview.h"
#include "lang/MessageText.h"

#include <QFile>

// poppler's own drawing classes, as PdfPageRenderer and pdftoppm use them: a preview
// is drawn straight into a bitmap Qt can wrap, without the bindings' extra copy.
#include <ErrorCodes.h>
#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace pagepreview {
namespace {

void quietPoppler(ErrorCategory, Goffset, const char*) {}

// poppler's settings (font lookup, character tables) stay for the whole run: previews
// are drawn all the time, and building them again for each would cost more than a
// thumbnail. Never destroyed, so no thread can find them gone.
void keepPopplerSettings()
{
    static const bool once = [] {
        new GlobalParamsIniter(quietPoppler);
        setErrorCallback(quietPoppler);
        return true;
    }();
    (void)once;
}

struct OpenDocument
{
    std::unique_ptr<PDFDoc> doc;
    QString error;
};

OpenDocument openPdf(const QString& path)
{
    keepPopplerSettings();
    OpenDocument result;
    if (!QFile::exists(path)) {
        result.error = kom("Nie znaleziono pliku.");
        return result;
    }
    // Read from the file, not from a copy in memory: a scanned PDF holds tens of MB of
    // pictures and only the page drawn needs them.
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(QFile::encodeName(path).constData()));
    if (!doc->isOk()) {
        result.error = doc->getErrorCode() == errEncrypted ? kom("Plik PDF jest chroniony hasłem.")
                                                           : kom("Plik PDF jest uszkodzony lub nie jest plikiem PDF.");
        return result;
    }
    if (doc->getNumPages() <= 0) {
        result.error = kom("Plik PDF jest uszkodzony lub nie jest plikiem PDF.");
        return result;
    }
    result.doc = std::move(doc);
    return result;
}

bool usable(double points)
{
    return std::isfinite(points) && points > 0.0;
}

} // namespace

QSize fittedSize(const QSizeF& pageSize, int width)
{
    const double pw = pageSize.width(), ph = pageSize.height();
    if (!usable(pw) || !usable(ph))
        return {};
    double w = std::clamp(width, 1, kMaxWidth);
    double h = std::max(1.0, ph * w / pw);
    if (!std::isfinite(h))
        return QSize(1, kMaxHeight);   // a page thinner than any screen can show
    if (h <= kMaxHeight && w * h <= double(kMaxPixels)) {
        const qint64 rounded = std::min<qint64>(std::llround(h), kMaxHeight);
        return QSize(int(w), int(std::min<qint64>(rounded, kMaxPixels / qint64(w))));
    }
    // Rounded down (a hair of tolerance against floating-point dust), then held to the
    // bounds once more: what is left may only be smaller.
    const double shrink = std::min(kMaxHeight / h, std::sqrt(double(kMaxPixels) / (w * h)));
    const int bw = int(std::max(1.0, std::floor(w * shrink + 1e-6)));
    int bh = int(std::clamp(std::floor(h * shrink + 1e-6), 1.0, double(kMaxHeight)));
    bh = int(std::min<qint64>(bh, kMaxPixels / bw));
    return QSize(bw, bh);
}

int pdfPageCount(const QString& path)
{
    const OpenDocument open = openPdf(path);
    return open.doc ? open.doc->getNumPages() : 0;
}

Page renderPdfPage(const QString& path, int page, int width)
{
    Page result;
    result.page = page;
    try {
        const OpenDocument open = openPdf(path);
        if (!open.doc) {
            result.error = open.error;
            return result;
        }
        PDFDoc& doc = *open.doc;
        result.pages = doc.getNumPages();
        if (page < 1 || page > result.pages) {
            result.error = kom("Plik PDF nie ma takiej strony.");
            return result;
        }
        if (!doc.getPage(page)) {
            result.error = kom("Nie udało się narysować tej strony pliku PDF.");
            return result;
        }
        // The page as shown: its crop box, turned by its own rotation.
        const double cw = doc.getPageCropWidth(page), ch = doc.getPageCropHeight(page);
        const bool turned = doc.getPageRotate(page) % 180 != 0;
        const QSize size = fittedSize(turned ? QSizeF(ch, cw) : QSizeF(cw, ch), width);
        if (size.isEmpty()) {
            result.error = kom("Strona pliku PDF ma nieprawidłowy rozmiar.");
            return result;
        }
        // Horizontal and vertical resolutions apart, so the bitmap is exactly the
        // bounded size even where the bound changed the page's proportions. The
        // horizontal one scales the page's own x extent, which a turned page shows
        // upright.
        const double xDpi = 72.0 * (turned ? size.height() : size.width()) / cw;
        const double yDpi = 72.0 * (turned ? size.width() : size.height()) / ch;
        SplashColor paper = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
        // XBGR8 is Qt's RGB32 in memory: the bitmap is copied out as it is.
        SplashOutputDev device(splashModeXBGR8, 4, false, paper);
        device.setFontAntialias(true);
        device.setVectorAntialias(true);
        device.setFreeTypeHinting(false, false);
        device.startDoc(&doc);
        doc.displayPageSlice(&device, page, xDpi, yDpi, 0, false, true, false, -1, -1, -1, -1);
        SplashBitmap* bitmap = device.getBitmap();
        if (!bitmap || !bitmap->getDataPtr() || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 ||
            bitmap->getWidth() > kMaxWidth || bitmap->getHeight() > kMaxHeight) {
            result.error = kom("Nie udało się narysować tej strony pliku PDF.");
            return result;
        }
        result.image = QImage(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(), bitmap->getRowSize(),
                              QImage::Format_RGB32)
                           .copy();
        if (result.image.isNull())
            result.error = kom("Nie udało się narysować tej strony pliku PDF.");
    } catch (const std::bad_alloc&) {
        result.image = QImage();
        result.error = kom("Za mało pamięci, by narysować tę stronę pliku PDF.");
    }
    return result;
}

} // namespace pagepreview
