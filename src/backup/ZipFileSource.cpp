/*
 * Feeds files from disk into a libzip archive through a callback that libzip drives with commands.
 * The factory at the end allocates one state object per entry; libzip then opens, reads in slices,
 * closes and finally frees it. Each slice is reported to the shared feed, which can stop the write
 * and also keeps the first file failure.
 */
#include "backup/ZipFileSource.h"

#include "lang/LangAdmin.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct FileSource
{
    QString path;
    qint64 size = 0;
    std::time_t mtime = 0;
    // Borrowed from the caller, so the feed must live until libzip is done with the source.
    ZipFeed* feed = nullptr;
    int fd = -1;
    qint64 left = 0;     // bytes still due from the open file
    zip_error_t error;

    // Stores the error for libzip to fetch through ZIP_SOURCE_ERROR, and in the feed unless an
    // earlier failure is already there. A cancel leaves failedPath empty, which lets a stop be
    // told from an unreadable file.
    void fail(int zipError, int sysError)
    {
        zip_error_set(&error, zipError, sysError);
        if (feed->failedPath.isEmpty() && zipError != ZIP_ER_CANCELLED) {
            feed->failedPath = path;
            feed->failedReason = QString::fromLocal8Bit(std::strerror(sysError));
        }
    }

    void changed()
    {
        // A file that ends early sets no errno, so the system error is 0 and the reason is a text
        // of its own instead of strerror's.
        zip_error_set(&error, ZIP_ER_READ, 0);
        if (feed->failedPath.isEmpty()) {
            feed->failedPath = path;
            feed->failedReason = GetText(QStringLiteral("KOM"), QStringLiteral("Plik zmienił się w trakcie kopiowania."));
        }
    }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<FileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->fd = ::open(QFile::encodeName(source->path).constData(), O_RDONLY | O_CLOEXEC);
        if (source->fd < 0) {
            source->fail(ZIP_ER_OPEN, errno);
            return -1;
        }
        // Reset on each open, so a source opened again delivers the entry from its start.
        source->left = source->size;
        return 0;
    case ZIP_SOURCE_READ: {
        // Exactly the size the entry was listed with: a file still being written by
        // someone else cannot make the entry disagree with its own header.
        const size_t want = size_t(qMin<qint64>(qint64(length), source->left));
        // Returning 0 tells libzip the entry is complete. A file listed with 100 bytes that has
        // grown to 150 ends here after 100, and a zero from ::read below can therefore only mean
        // missing bytes.
        if (want == 0)
            return 0;
        ssize_t n;
        do
            n = ::read(source->fd, data, want);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            source->fail(ZIP_ER_READ, errno);
            return -1;
        }
        if (n == 0) {
            // Shorter than when it was listed: cut or replaced meanwhile.
            source->changed();
            return -1;
        }
        source->left -= n;
        if (!source->feed->advance(n)) {
            source->fail(ZIP_ER_CANCELLED, 0);
            return -1;
        }
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (source->fd >= 0)
            ::close(source->fd);
        source->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Answered from the listed values, not from the disk, so the size announced matches what
        // the read command delivers.
        st->size = zip_uint64_t(source->size);
        st->mtime = source->mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        if (source->fd >= 0)
            ::close(source->fd);
        zip_error_fini(&source->error);
        delete source;
        return 0;
    // Seeking is not among the commands offered, so the file is read front to back.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

zip_source_t* makeZipFileSource(zip_t* archive, const QString& path, qint64 size, std::time_t mtime, ZipFeed& feed)
{
    auto* source = new FileSource;
    source->path = path;
    source->size = size;
    source->mtime = mtime;
    source->feed = &feed;
    zip_error_init(&source->error);
    zip_source_t* zs = zip_source_function(archive, callback, source);
    // Without a source no ZIP_SOURCE_FREE will come, so the state is released here; otherwise it
    // belongs to libzip.
    if (!zs) {
        zip_error_fini(&source->error);
        delete source;
    }
    return zs;
}
