#include "attachments/FilePreview.h"
#include "attachments/FileNames.h"
#include "attachments/ImageTools.h"
#include "lang/MessageText.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace filepreview {
namespace {

enum class Kind { Pdf, Picture, Other };

// By content first: a stored file keeps the extension it came with, right or not.
// PDF readers accept the header anywhere in the first kilobyte.
Kind kindOf(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (file.read(1024).contains("%PDF-"))
            return Kind::Pdf;
        file.close();
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead())
            return Kind::Picture;
    }
    if (HasExtension(path, QStringLiteral(".PDF")))
        return Kind::Pdf;
    if (IsImageFile(path))
        return Kind::Picture;
    return Kind::Other;
}

pagepreview::Page failed(int page, const QString& error)
{
    pagepreview::Page result;
    result.page = page;
    result.error = error;
    return result;
}

pagepreview::Page renderPicture(const QString& path, int page, int width)
{
    if (page != 1)
        return failed(page, kom("Plik nie ma takiej strony."));
    ImageTools::AllowLargePictures();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The reader scales before it turns: the scaled size is asked for upright pixels.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize stored = reader.size();
    QSize shown;
    if (stored.isValid() && !stored.isEmpty()) {
        shown = pagepreview::fittedSize(turned ? stored.transposed() : stored, width);
        if (shown.isEmpty())
            return failed(page, kom("Obraz jest uszkodzony lub ma nieznany format."));
        // A JPEG decodes straight at (near) this size, several times faster than whole.
        reader.setScaledSize(turned ? shown.transposed() : shown);
    }
    QImage image = reader.read();
    if (image.isNull())
        return failed(page, kom("Obraz jest uszkodzony lub ma nieznany format."));
    if (shown.isEmpty())
        shown = pagepreview::fittedSize(image.size(), width);
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // One of the two formats painting takes without converting.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = image.convertToFormat(format);
    pagepreview::Page result;
    result.image = image;
    result.page = 1;
    result.pages = 1;
    return result;
}

} // namespace

bool canPreview(const QString& path)
{
    return kindOf(path) != Kind::Other;
}

pagepreview::Page render(const QString& path, int page, int width)
{
    if (!QFileInfo(path).isFile())
        return failed(page, kom("Nie znaleziono pliku."));
    switch (kindOf(path)) {
    case Kind::Pdf: return pagepreview::renderPdfPage(path, page, width);
    case Kind::Picture: return renderPicture(path, page, width);
    case Kind::Other: break;
    }
    return failed(page, kom("Nie można wyświetlić podglądu tego pliku."));
}

} // namespace filepreview
