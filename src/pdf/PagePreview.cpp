#include "pdf/PagePreview.h"
#include "lang/MessageText.h"

#include <QFile>

// poppler's own drawing classes, as PdfPageRenderer and pdftoppm use them: a preview
// is drawn straight into a bitmap Qt can wrap, without the bindings' extra copy.
#include <ErrorCodes.h>
#include <Error.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <Dict.h>   // after Object.h, which it needs whole
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared first
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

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

// A JPEG picture decoded at a fraction of its size.
struct SmallPicture
{
    std::vector<char> samples;   // rows of width x components bytes
    int width = 0;
    int height = 0;
};

struct JpegFailure
{
    jpeg_error_mgr manager{};   // first member: libjpeg hands back this pointer
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// The fewest eighths of a width x height picture's sides (libjpeg decodes at M/8) that
// still cover shownWidth x shownHeight device pixels: a 300 dpi scan shown 160 pixels
// wide needs one, 1/64 of the work. 0 when it would not save at least half of each side.
int reductionEighths(int width, int height, double shownWidth, double shownHeight)
{
    // poppler averages whole source pixels into each device pixel: from a picture barely
    // larger than the shown size it would take one or two of them, and thin strokes
    // would flicker. Twice the shown size keeps it as smooth as the full picture.
    constexpr double kOversample = 2.0;
    int eighths = 1;
    while (eighths <= 4 &&
           (width * eighths / 8.0 < kOversample * shownWidth || height * eighths / 8.0 < kOversample * shownHeight))
        ++eighths;
    return eighths <= 4 ? eighths : 0;
}

// The JPEG bytes decoded by libjpeg at eighths/8 of their size. Nothing when the
// picture is not what the PDF says it is (size, components), when libjpeg refuses it,
// or when even the reduced picture is too large.
std::optional<SmallPicture> decodeReduced(const std::string& jpeg, int width, int height, int components, int eighths)
{
    jpeg_decompress_struct info{};
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.emit_message = jpegQuiet;
    // Everything the jump may cross is made before it is set.
    std::optional<SmallPicture> result;
    SmallPicture picture;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != width ||
        int(info.image_height) != height || info.num_components != components) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    info.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    const size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
    // A progressive JPEG keeps every coefficient of the whole picture while it decodes.
    const size_t coefficientBytes = info.progressive_mode ? size_t(width) * size_t(height) * size_t(components) * 2 : 0;
    if (info.output_components != components || rowBytes * info.output_height > 64u * 1024 * 1024 ||
        coefficientBytes > 512u * 1024 * 1024) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.samples.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(picture.samples.data() + rowBytes * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result = std::move(picture);
    return result;
}

// poppler's device, except that a JPEG picture drawn much smaller than its own size is
// decoded reduced first. poppler decodes every pixel of it and then averages them
// away, which makes a scanned page's thumbnail cost as much as its full view. The page
// is composed exactly as before: same place, clip and colours, fewer source pixels.
class PreviewDevice : public SplashOutputDev
{
public:
    PreviewDevice(SplashColorPtr paper, XRef* xref, const QString& path)
        : SplashOutputDev(splashModeXBGR8, 4, false, paper), m_xref(xref), m_file(path)
    {
    }

    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override
    {
        if (const std::optional<SmallPicture> small = reduced(state, str, width, height, colorMap, maskColors, inlineImg)) {
            MemStream samples(small->samples.data(), 0, Goffset(small->samples.size()), Object(new Dict(m_xref)));
            SplashOutputDev::drawImage(state, ref, &samples, small->width, small->height, colorMap, interpolate, nullptr,
                                       false);
            return;
        }
        SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
    }

private:
    std::optional<SmallPicture> reduced(GfxState* state, Stream* str, int width, int height,
                                        GfxImageColorMap* colorMap, const int* maskColors, bool inlineImg)
    {
        // Only the plain case: an 8-bit grey or RGB JPEG of its own (no colour-key mask,
        // no transform told apart from libjpeg's own choice).
        if (inlineImg || maskColors || !colorMap || colorMap->getBits() != 8 || str->getKind() != strDCT ||
            !str->getNextStream() || width <= 0 || height <= 0)
            return std::nullopt;
        const int components = colorMap->getNumPixelComps();
        if (components != 1 && components != 3)
            return std::nullopt;
        if (Dict* dict = str->getDict(); !dict || dict->hasKey("ColorTransform") || dict->hasKey("DecodeParms") ||
                                         dict->hasKey("DP"))
            return std::nullopt;
        const double* m = state->getCTM();
        const double shownWidth = std::hypot(m[0], m[1]), shownHeight = std::hypot(m[2], m[3]);
        if (!(shownWidth * 2 <= width && shownHeight * 2 <= height))
            return std::nullopt;
        const int eighths = reductionEighths(width, height, shownWidth, shownHeight);
        if (eighths == 0)
            return std::nullopt;
        return decodeReduced(rawBytes(str->getNextStream()), width, height, components, eighths);
    }

    // The picture's bytes as the file holds them. poppler's file stream reads 256 bytes
    // a call, ten thousand reads for a scan's JPEG; a stream that is a plain stretch of
    // the file is read in one.
    std::string rawBytes(Stream* stream)
    {
        BaseStream* base = stream->getBaseStream();
        if (base == stream && stream->getKind() == strFile) {
            const Goffset start = base->getStart(), length = base->getLength();
            if (start >= 0 && length > 0 && length <= kMaxRawBytes &&
                (m_file.isOpen() || m_file.open(QIODevice::ReadOnly)) && m_file.seek(start)) {
                std::string bytes(size_t(length), '\0');
                if (m_file.read(bytes.data(), length) == length)
                    return bytes;
            }
        }
        std::string bytes;
        stream->fillString(bytes);
        return bytes;
    }

    static constexpr Goffset kMaxRawBytes = 512LL * 1024 * 1024;
    XRef* m_xref;
    QFile m_file;
};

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
        PreviewDevice device(paper, doc.getXRef(), path);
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
