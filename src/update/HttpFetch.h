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
    int stallSeconds = 30;          // a download that moves no byte this long fails
    QString caFile;                 // extra trusted certificates (tests); empty: the system's
};

struct HttpResult
{
    bool ok = false;
    QByteArray body;                // small answers only
    QString error;                  // why it failed, for logs and messages
};

// A small answer (at most maxBytes) into memory, within options.timeoutMs.
HttpResult httpGetText(const QString& url, const HttpOptions& options, qint64 maxBytes = 64 * 1024);

// A file: the body is written to path (created or truncated). progress gets the share
// done in thousandths while the size is known; cancel stops the transfer. A transfer
// that ends short of the announced size fails.
HttpResult httpGetFile(const QString& url, const QString& path, const HttpOptions& options,
                       const std::function<void(int permille)>& progress, const std::atomic_bool* cancel);
