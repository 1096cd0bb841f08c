#pragma once
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

// Thumbnails of stored files, kept in memory (bounded by their bytes) and in a folder
// on disk, so the attachment strip shows at once after the first drawing, in this run
// and the next. A thumbnail belongs to one state of its file: the file's absolute
// path, size and modification time and the width make its key, so a changed file is
// drawn again. The stored files are only ever read. Safe on any thread.
class ThumbnailCache
{
public:
    // folder: where the thumbnails are kept on disk (made when first written, readable by
    // the user alone: thumbnails show the documents).
    explicit ThumbnailCache(QString folder, qint64 memoryBytes = 4 * 1024 * 1024);

    // The thumbnail from memory, else from disk; null when there is none yet, when the
    // file on disk is damaged or when filePath names no file. Cheap enough for the GUI
    // thread: no drawing, at most one small file read.
    QImage cached(const QString& filePath, int width) const;

    // cached(), or the file drawn (first page of a PDF file, a picture) at width and
    // kept. A file that cannot be drawn gives a null image and the reason in *error.
    // Meant for worker threads.
    QImage make(const QString& filePath, int width, QString* error = nullptr);

    // $XDG_CACHE_HOME/varnhold/skrytnik/thumbnails (default ~/.cache/varnhold/skrytnik/…).
    static QString defaultFolder();

    // Deletes the thumbnails written or read from disk longest ago until those left take at most
    // maxBytes; returns how many bytes went. Only this cache's own files are touched.
    // For a worker at start or at the close: it lists the whole folder.
    qint64 trimDisk(qint64 maxBytes);

    const QString& folder() const { return m_folder; }
    qint64 memoryLimit() const { return m_memoryBytes; }
    // Bytes of the thumbnails held in memory now (never above memoryLimit()).
    qint64 memoryUsed() const;
    // The file on disk that keeps the thumbnail of filePath at width; empty when
    // filePath names no file.
    QString diskPath(const QString& filePath, int width) const;

private:
    QString keyFor(const QString& filePath, int width) const;
    QImage readDisk(const QString& key) const;
    void writeDisk(const QString& key, const QImage& image) const;
    void remember(const QString& key, const QImage& image) const;

    QString m_folder;
    qint64 m_memoryBytes;
    mutable QMutex m_lock;
    mutable QCache<QString, QImage> m_memory;
};
