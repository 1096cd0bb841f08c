#include "attachments/ThumbnailCache.h"
#include "attachments/FilePreview.h"
#include "base/AtomicFile.h"
#include "base/ProgramLog.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>

namespace {

// A kept thumbnail is its encoded picture followed by the SHA-1 of those bytes and
// this mark: a file cut short or damaged on disk (which a JPEG decoder would still
// show, grey below the cut) is known and drawn again.
const QByteArray kMark = QByteArrayLiteral("SKTN");
constexpr int kHashBytes = 20;
// Changes whenever the drawing changes, so older thumbnails are not shown.
const QString kDrawingVersion = QStringLiteral("1");

QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Photographs and scans are far smaller as JPEG; transparency needs PNG.
    const bool alpha = image.hasAlphaChannel();
    QImageWriter writer(&buffer, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

ThumbnailCache::ThumbnailCache(QString folder, qint64 memoryBytes)
    : m_folder(std::move(folder)), m_memoryBytes(std::max<qint64>(0, memoryBytes))
{
    m_memory.setMaxCost(m_memoryBytes);
}

QString ThumbnailCache::defaultFolder()
{
    // Beside the program's other per-user folders (varnhold/skrytnik), the same for the
    // window and the command line whatever their application names.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("varnhold/skrytnik/thumbnails"));
}

QString ThumbnailCache::keyFor(const QString& filePath, int width) const
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.isFile())
        return {};
    const QString text = kDrawingVersion + QChar('\n') + info.absoluteFilePath() + QChar('\n') +
                         QString::number(info.size()) + QChar('\n') +
                         QString::number(info.lastModified().toMSecsSinceEpoch()) + QChar('\n') +
                         QString::number(width);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ThumbnailCache::diskPath(const QString& filePath, int width) const
{
    const QString key = keyFor(filePath, width);
    if (key.isEmpty() || m_folder.isEmpty())
        return {};
    return QDir(m_folder).filePath(key + QStringLiteral(".thumb"));
}

qint64 ThumbnailCache::memoryUsed() const
{
    const QMutexLocker lock(&m_lock);
    return m_memory.totalCost();
}

void ThumbnailCache::remember(const QString& key, const QImage& image) const
{
    const QMutexLocker lock(&m_lock);
    // QCache drops an item dearer than the whole limit at once.
    m_memory.insert(key, new QImage(image), image.sizeInBytes());
}

QImage ThumbnailCache::readDisk(const QString& key) const
{
    if (m_folder.isEmpty())
        return {};
    QFile file(QDir(m_folder).filePath(key + QStringLiteral(".thumb")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A thumbnail is a few dozen KB; anything far larger is not one of ours.
    if (file.size() > 64 * 1024 * 1024)
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype payload = bytes.size() - kHashBytes - kMark.size();
    if (payload <= 0 || !bytes.endsWith(kMark))
        return {};
    const QByteArrayView picture(bytes.constData(), payload);
    if (QCryptographicHash::hash(picture, QCryptographicHash::Sha1) != bytes.mid(payload, kHashBytes))
        return {};
    // A thumbnail shown is young again: trimDisk removes the ones not seen for longest.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return QImage::fromData(picture);
}

void ThumbnailCache::writeDisk(const QString& key, const QImage& image) const
{
    if (m_folder.isEmpty())
        return;
    QByteArray bytes = encoded(image);
    if (bytes.isEmpty())
        return;
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    bytes += kMark;
    QString error;
    if (!QDir(m_folder).exists() && QDir().mkpath(m_folder))
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QDir().mkpath(m_folder) ||
        !writeFileAtomically(QDir(m_folder).filePath(key + QStringLiteral(".thumb")), bytes, &error))
        qCWarning(lcFiles) << "thumbnail not kept in" << m_folder << error;
}

QImage ThumbnailCache::cached(const QString& filePath, int width) const
{
    const QString key = keyFor(filePath, width);
    if (key.isEmpty())
        return {};
    {
        const QMutexLocker lock(&m_lock);
        if (const QImage* image = m_memory.object(key))
            return *image;
    }
    const QImage image = readDisk(key);
    if (!image.isNull())
        remember(key, image);
    return image;
}

QImage ThumbnailCache::make(const QString& filePath, int width, QString* error)
{
    const QImage hit = cached(filePath, width);
    if (!hit.isNull())
        return hit;
    // The key is taken before drawing: a file changed meanwhile is drawn again next time.
    const QString key = keyFor(filePath, width);
    const pagepreview::Page page = filepreview::render(filePath, 1, width);
    if (page.image.isNull()) {
        if (error)
            *error = page.error;
        return {};
    }
    if (!key.isEmpty()) {
        remember(key, page.image);
        writeDisk(key, page.image);
    }
    return page.image;
}

qint64 ThumbnailCache::trimDisk(qint64 maxBytes)
{
    if (m_folder.isEmpty())
        return 0;
    // Newest first; what no longer fits goes.
    const QFileInfoList kept = QDir(m_folder).entryInfoList({QStringLiteral("*.thumb")}, QDir::Files, QDir::Time);
    qint64 total = 0, removed = 0;
    for (const QFileInfo& file : kept) {
        total += file.size();
        if (total > maxBytes && QFile::remove(file.absoluteFilePath()))
            removed += file.size();
    }
    return removed;
}
