#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// Blocking HTTP(S) GETs over libcurl, for worker threads. Certificates are always
// verified; redirects stay on http(s).
struct HttpOptions
{
    int timeoutMs = 5000;           // whole transfer of a small answer
    int connectTimeoutMs = 5000;
    // A download slower than stallBytesPerSecond for stallSeconds on end has stalled
    // and fails (a server that trickles a byte now and then included).
    int stallSeconds = 30;
    int stallBytesPerSecond = 1024;
    qint64 maxFileBytes = 0;        // httpGetFile: a longer body fails (0: no limit)
    QString caFile;                 // extra trusted certificates (tests); empty: the system's
};

struct HttpResult
{
    bool ok = false;
    QByteArray body;                // small answers only
    QString error;                  // why it failed, for logs and messages
    bool tooLarge = false;          // the body passed options.maxFileBytes
};

// A small answer (at most maxBytes) into memory, within options.timeoutMs.
HttpResult httpGetText(const QString& url, const HttpOptions& options, qint64 maxBytes = 64 * 1024);

// A file: the body is written to path (created or truncated). progress gets the share
// done in thousandths while the size is known; cancel stops the transfer. A transfer
// that ends short of the announced size fails, and so does a body longer than
// options.maxFileBytes (error "too large", the file then removed).
HttpResult httpGetFile(const QString& url, const QString& path, const HttpOptions& options,
                       const std::function<void(int permille)>& progress, const std::atomic_bool* cancel);
