#include "scan/ScanToFiles.h"
#include "attachments/ImageTools.h"
#include "base/Guid.h"
#include "scan/ScanFiles.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>

QString ScanToFiles::keep(int page, const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("empty page");
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("%1: cannot be created").arg(m_folder);
    // 8-bit pages go uncompressed as BMP (the fastest to write and read back here);
    // 16-bit ones as PNG, which keeps all their bits.
    const bool deep = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    const QString raw = dir.filePath(NewGuidName() + (deep ? QStringLiteral(".png") : QStringLiteral(".pnm")));
    ScanFiles::remember(raw);
    QImageWriter writer(raw, deep ? "png" : "bmp");
    if (deep)
        writer.setQuality(80);   // zlib level 1: lossless either way, and fast on big pages
    if (!writer.write(image)) {
        QFile::remove(raw);
        return QStringLiteral("%1: %2").arg(raw, writer.errorString());
    }
    const QString jpeg = dir.filePath(NewGuidName() + QStringLiteral(".jpeg"));
    ScanFiles::remember(jpeg);
    // A separate tools object: this runs off the GUI thread and needs no cached bitmap.
    if (!ImageTools().TransformImageFile(raw, ImageTools::NoChange, jpeg))
        return QStringLiteral("%1: cannot be written").arg(jpeg);
    QFile::remove(raw);
    m_files.append(jpeg);
    if (onPage)
        onPage(page, jpeg);
    return {};
}
