#pragma once
#include <QString>

#include <ctime>
#include <functional>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

// What the file sources of one ZIP write share: the byte counter that drives progress
// and stopping, and the first file that could not be read, with the reason.
struct ZipFeed
{
    std::function<bool(qint64 bytes)> advance;   // false: stop the write
    QString failedPath;
    QString failedReason;
};

// A libzip source that streams the file at path (never holding it whole) and reports
// every slice read to feed. size and mtime are what the entry is stored with.
// Null when libzip refuses the source.
zip_source_t* makeZipFileSource(zip_t* archive, const QString& path, qint64 size, std::time_t mtime, ZipFeed& feed);
