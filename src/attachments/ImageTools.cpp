/*
 * Decodes pictures with Qt and turns them into new JPEG files, framed drawings or bordered white
 * sheets. The readers raise Qt's memory limit first and, where only a smaller picture is needed,
 * ask the decoder for that size. Turning tries a lossless libturbojpeg transform and otherwise
 * encodes the pixels again. PaintCachedImage keeps the last drawing made by DrawImageFitted, so
 * the bitmap and its path must change together. JPEG output is encoded in memory and then handed
 * to writeFileAtomically.
 */
#include "attachments/ImageTools.h"
#include "base/AtomicFile.h"

#include "config/Folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <turbojpeg.h>

#include <algorithm>
#include <limits>

namespace {

const QColor kOutline(178, 178, 178, 255);
const QColor kHalo(178, 178, 178, 128);
const int kJpegQuality = 90;   // turns are repeated; keep the loss small

QImage readPicture(const QByteArray& bytes)
{
    ImageTools::AllowLargePictures();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

QImage readPicture(const QString& path, const QSize& maxSize = {})
{
    ImageTools::AllowLargePictures();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Only ever scales down. A very long picture can round to nothing on its short side: 4000 by
    // 10 into 100 by 100 gives 100 by 0, which expandedTo raises to 100 by 1.
    if (maxSize.isValid() && size.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// The picture for drawing into a box of boxSize; full receives its own size. A
// picture at least twice the box is decoded straight at the drawn size (a scanned
// page's JPEG decodes several times faster so).
QImage readPictureFitted(const QString& path, const QSize& boxSize, QSize* full)
{
    ImageTools::AllowLargePictures();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.width() > 0 && size.height() > 0 && boxSize.width() > 0 && boxSize.height() > 0) {
        const double scale = std::min(double(boxSize.width()) / size.width(), double(boxSize.height()) / size.height());
        // A 1200 by 1600 picture for a 300 by 300 box has scale 0.1875 and is decoded at 225 by
        // 300. From 0.5 upwards it is decoded whole and the painter does the scaling.
        if (scale < 0.5)
            reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    const QImage image = reader.read();
    *full = size.isValid() && !size.isEmpty() ? size : image.size();
    return image;
}

bool isJpeg(const QByteArray& bytes)
{
    // Plain char may be signed, and 0xFF would then compare as -1; hence the casts.
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return writeFileAtomically(path, bytes);
}

bool writeJpeg(const QString& path, const QImage& image)
{
    // Transparent parts become white, as on paper, rather than black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the writer reads flat.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(flat))
        return false;
    return writeBytes(path, bytes);
}

// Lossless transform of JPEG bytes; empty when the picture has partial MCU blocks
// in the way (cutting them off would lose pixels) or libturbojpeg refuses.
QByteArray losslessJpeg(const QByteArray& jpeg, int operation)
{
    int op = TJXOP_NONE;
    switch (operation) {
    case ImageTools::TurnClockwise: op = TJXOP_ROT90; break;
    case ImageTools::TurnCounterClockwise: op = TJXOP_ROT270; break;
    case ImageTools::TurnHalf: op = TJXOP_ROT180; break;
    case ImageTools::MirrorLeftRight: op = TJXOP_HFLIP; break;
    case ImageTools::MirrorTopBottom: op = TJXOP_VFLIP; break;
    default: break;
    }
    tjhandle handle = tjInitTransform();
    if (!handle)
        return {};
    tjtransform transform{};
    transform.op = op;
    // Makes tjTransform fail rather than leave edge blocks unturned. With 16 by 16 blocks, a 1600
    // by 1200 picture passes, while one 1000 pixels wide (62.5 blocks) cannot be mirrored left to
    // right this way.
    transform.options = TJXOPT_PERFECT;
    // Left null so that libturbojpeg allocates the output itself; it must therefore be released
    // with tjFree, after result has taken its own copy.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                               static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &transform, 0);
    QByteArray result;
    if (rc == 0 && out && outSize > 0)
        result = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    tjFree(out);
    tjDestroy(handle);
    return result;
}

// The pixel counterpart of losslessJpeg: both switches must give an operation the same meaning,
// since TransformImageFile uses whichever works. QTransform turns clockwise for positive angles,
// so 270 is a counter-clockwise quarter turn.
QImage transformed(const QImage& image, int operation)
{
    switch (operation) {
    case ImageTools::TurnClockwise: return image.transformed(QTransform().rotate(90));
    case ImageTools::TurnCounterClockwise: return image.transformed(QTransform().rotate(270));
    case ImageTools::TurnHalf: return image.transformed(QTransform().rotate(180));
    case ImageTools::MirrorLeftRight: return image.mirrored(true, false);
    case ImageTools::MirrorTopBottom: return image.mirrored(false, true);
    default: return image;
    }
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // Canonical paths see through links but are empty for a missing file, so two missing files
    // would look alike. Unless both exist, the cleaned absolute paths are compared instead.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

void drawFrame(QPainter& canvas, const QRect& inner, int grow)
{
    const QRect box = inner.adjusted(-grow, -grow, grow, grow);
    canvas.fillRect(box, Qt::white);
    canvas.setPen(QPen(kOutline, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(box);
}

} // namespace

bool ImageTools::TransformImageFile(const QString& source, int operation, const QString& target)
{
    if (target.isEmpty() || sameFile(source, target))
        return false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    // Decoded even when the lossless way will be taken: a file that is no readable picture is
    // refused before anything is written.
    const QImage image = readPicture(bytes);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;

    if (isJpeg(bytes)) {
        // An empty result is no failure of the whole call; the decoded pixels are then turned and
        // encoded again below.
        const QByteArray lossless = losslessJpeg(bytes, operation);
        if (!lossless.isEmpty())
            return writeBytes(target, lossless);
    }
    return writeJpeg(target, transformed(image, operation));
}

bool ImageTools::DrawImageFitted(QPainter& canvas, const QRect& rect, int margin, const QString& path,
                                 const QColor& background, bool alignTop)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int usableW = rect.width() - 2 * margin;
    const int usableH = rect.height() - 2 * margin;
    QSize full;
    const QImage image = path.isEmpty() ? QImage() : readPictureFitted(path, QSize(usableW, usableH), &full);
    // Placement uses the picture's full size, not that of the possibly reduced decoded image, so
    // the choice of decoding size does not shift it.
    const int w = image.isNull() ? 0 : full.width();
    const int h = image.isNull() ? 0 : full.height();

    if (background.isValid())
        canvas.fillRect(rect, QColor(background.red(), background.green(), background.blue()));

    const QRect usable(rect.left() + (rect.width() - usableW) / 2, rect.top() + (rect.height() - usableH) / 2,
                       usableW, usableH);

    if (w == 0 || h == 0) {
        canvas.fillRect(usable.adjusted(-4, -4, 4, 4), kHalo);
        drawFrame(canvas, usable, 3);
        canvas.restore();
        return false;
    }

    const double scaleW = double(usableW) / w;
    const double scaleH = double(usableH) / h;
    const double scale = std::min(scaleW, scaleH);
    int left = 0, top = 0;
    // Only one direction has room to spare. A 400 by 400 picture in a usable 200 by 300 has scales
    // 0.5 and 0.75, is drawn 200 by 200, and gets top = 50, or 0 with alignTop. Sideways it is
    // centred in either case.
    if (scaleW <= scaleH)
        top = alignTop ? 0 : static_cast<int>((usableH - h * scale) / 2);
    else
        left = static_cast<int>((usableW - w * scale) / 2);
    const QRect target(usable.left() + left, usable.top() + top, static_cast<int>(w * scale),
                       static_cast<int>(h * scale));
    // The frame fills its box with white, so it must come before the picture; the white also shows
    // through transparent parts.
    drawFrame(canvas, target, 3);
    canvas.drawImage(target, image, image.rect());
    canvas.restore();
    return true;
}

// Changes of margin, background or alignTop alone do not cause a redraw, because only path and box
// size are compared. After such a change, or when the file's content changed, InvalidateCache has
// to be called first.
void ImageTools::PaintCachedImage(QPainter& painter, const QSize& boxSize, int margin, const QString& path,
                                  const QColor& background, bool alignTop)
{
    // Also redrawn when the box was resized: a stale bitmap would be cut or too small.
    if (m_cached.isNull() || path != m_cachedPath || path.isEmpty() || m_cached.size() != boxSize) {
        // An empty box still gets one pixel, as QPainter cannot paint on a null image. Its size
        // then never equals boxSize, so it is redrawn on each call.
        m_cached = QImage(boxSize.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and an invalid background leaves parts of the
        // box unpainted.
        m_cached.fill(Qt::transparent);
        m_cachedPath = path;
        QPainter p(&m_cached);
        DrawImageFitted(p, m_cached.rect(), margin, path, background, alignTop);
    }
    painter.drawImage(0, 0, m_cached);
}

void ImageTools::InvalidateCache()
{
    m_cached = QImage();
    m_cachedPath.clear();
}

void ImageTools::AllowLargePictures()
{
    // The limit is shared by the whole process; it is only raised here, so a higher one set
    // elsewhere stays.
    if (QImageReader::allocationLimit() < kPictureAllocationLimitMb)
        QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
}

QImage ImageTools::RenderSheet(const QString& path, int maxWidth)
{
    // The largest int as height leaves the width as the only bound.
    return RenderSheet(path, QSize(maxWidth, std::numeric_limits<int>::max()));
}

QImage ImageTools::RenderSheet(const QString& path, const QSize& maxSize)
{
    if (maxSize.width() <= 0 || maxSize.height() <= 0)
        return {};
    const QImage image = readPicture(path, maxSize);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    // Scaled while decoding already; never enlarged.
    const QSize inside = image.size().boundedTo(maxSize) == image.size()
                             ? image.size()
                             : image.size().scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Five pixels of border on each side: a 1000 by 500 picture within 400 by 400 becomes 400 by
    // 200 on a 410 by 210 sheet. ImagesToPdf subtracts the same 5 and 10 to find the picture
    // again, so these numbers must change together.
    QImage sheet(inside.width() + 10, inside.height() + 10, QImage::Format_RGB32);
    if (sheet.isNull())
        return {};
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(5, 5, inside.width(), inside.height()), image, image.rect());
    p.end();
    return sheet;
}

ImageTools::Sheet ImageTools::RenderSheetJpeg(const QString& path, int maxWidth)
{
    const QImage sheet = RenderSheet(path, maxWidth);
    if (sheet.isNull())
        return {};
    const QString folder = scratchFolder();
    QDir().mkpath(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("tempfile.jpg"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Nothing is written to disk when encoding fails, and the caller gets a Sheet with an empty
    // path.
    if (!QImageWriter(&buffer, "jpeg").write(sheet) || !writeBytes(out, bytes))
        return {};
    return Sheet{out, sheet.width(), sheet.height()};
}

QString ImageTools::scratchFolder() const
{
    if (!m_scratchFolder.isEmpty())
        return m_scratchFolder;
    // Set by the window once the folders are known; the installed folder until then.
    return Folders::installedConfigFolder();
}

ImageTools& imageTools()
{
    static ImageTools tools;
    return tools;
}
