/*
 * Runs one blocking libcurl transfer per call, either into memory or into a file. Both public
 * functions fill a Sink and hand it to perform(), which sets up the handle; during the transfer
 * writeData stores the bytes and enforces the limit, while transferInfo reports progress and
 * watches for a cancel. perform() then turns curl's code and the flags left in the Sink into an
 * HttpResult.
 */
#include "update/HttpFetch.h"

#include <QFile>

#include <curl/curl.h>
#include <algorithm>
#include <mutex>

namespace {

// Several worker threads may make their first request together; call_once lets one initialise
// libcurl while the others wait.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer's target and state. A non-null body selects memory, otherwise file must be set. It
// lives on the caller's stack, which is enough because perform() blocks.
struct Sink
{
    QByteArray* body = nullptr;
    qint64 limit = 0;               // 0: none (files only)
    qint64 written = 0;
    bool tooLarge = false;
    QFile* file = nullptr;
    const std::function<void(int)>* progress = nullptr;
    const std::atomic_bool* cancel = nullptr;
};

// Returning anything but the length received makes curl abort with a write error.
size_t writeData(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * count;
    if (sink->body) {
        // In memory the limit holds even when it is 0. With a limit of 1024 and 1000 bytes stored,
        // 24 more are accepted and 25 end the transfer.
        if (sink->body->size() + qint64(length) > sink->limit)
            return 0;   // an answer this long is no version answer
        sink->body->append(data, qsizetype(length));
        return length;
    }
    // Counts what really arrives, which also covers a server that announces no length. The chunk
    // that would pass the limit is not written at all.
    if (sink->limit > 0 && sink->written + qint64(length) > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    sink->written += qint64(length);
    return sink->file->write(data, qint64(length)) == qint64(length) ? length : 0;
}

int transferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<Sink*>(user);
    // A non-zero return aborts the transfer; curl also calls this while no data is coming in, so a
    // stalled download can be cancelled.
    if (sink->cancel && sink->cancel->load())
        return 1;
    // total is 0 while the size is unknown, so nothing is reported then. 3,000,000 of 12,000,000
    // bytes gives 250.
    if (sink->progress && *sink->progress && total > 0)
        (*sink->progress)(int(std::clamp<curl_off_t>(now * 1000 / total, 0, 1000)));
    return 0;
}

HttpResult perform(const QString& url, const HttpOptions& options, Sink& sink, bool wholeTimeout)
{
    initCurlOnce();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("libcurl");
        return result;
    }
    char errors[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray caFile = QFile::encodeName(options.caFile);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Statuses from 400 up become errors; otherwise a server's error page would be stored as the
    // file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for timeouts, which do not go together with worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    // Small answers only: a large file on a slow line may rightly take longer, so it is bounded by
    // the connect timeout and the stall rule below.
    if (wholeTimeout)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    // At least 1, because a zero would switch curl's stall check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, options.stallBytesPerSecond)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(std::max(1, options.stallSeconds)));
    // An announced length over the limit fails before the first byte.
    if (sink.file && sink.limit > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Skrytnik/" SKRYTNIK_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // Progress callbacks are off by default, and without them neither progress nor cancel would
    // work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        // A body shorter than its announced length is a broken transfer.
        curl_off_t announced = -1;
        curl_off_t received = 0;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
        // announced stays at -1 when the server gave no length, and the comparison is skipped.
        if (announced >= 0 && received != announced)
            result.error = QStringLiteral("transfer ended short");
        else
            result.ok = true;
    } else if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // The flag is needed because a limit hit in writeData reaches this point as an ordinary
        // write error.
        result.tooLarge = true;
        result.error = QStringLiteral("too large (over %1 bytes)").arg(sink.limit);
    } else {
        result.error = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code));
    }
    curl_easy_cleanup(curl);
    return result;
}

} // namespace

HttpResult httpGetText(const QString& url, const HttpOptions& options, qint64 maxBytes)
{
    QByteArray body;
    Sink sink;
    sink.body = &body;
    sink.limit = maxBytes;
    HttpResult result = perform(url, options, sink, true);
    // The body is handed over only after a complete transfer, so a failure never carries half an
    // answer.
    if (result.ok)
        result.body = body;
    return result;
}

HttpResult httpGetFile(const QString& url, const QString& path, const HttpOptions& options,
                       const std::function<void(int)>& progress, const std::atomic_bool* cancel)
{
    QFile file(path);
    // An existing file is emptied here, before it is known whether the transfer will succeed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        HttpResult result;
        result.error = file.errorString();
        return result;
    }
    Sink sink;
    sink.file = &file;
    sink.limit = options.maxFileBytes;
    sink.progress = &progress;
    sink.cancel = cancel;
    HttpResult result = perform(url, options, sink, false);
    // QFile buffers its writes, so a full disk may show itself only now.
    if (!file.flush())
        result.ok = false;
    file.close();
    if (result.ok && file.error() != QFileDevice::NoError) {
        result.ok = false;
        result.error = file.errorString();
    }
    // After other failures the partial file stays, and removing it is up to the caller.
    if (result.tooLarge)
        file.remove();
    return result;
}
