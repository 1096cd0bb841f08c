/*
 * Sends one prepared message through libcurl's blocking SMTP client and turns the outcome into a
 * result with a Polish error text. send() checks the settings first, then sets up one handle and
 * runs it. During the transfer libcurl calls back for message bytes, for progress and with the
 * server's replies, and all three callbacks share one Transfer on send()'s stack. Afterwards
 * send() tells success, cancellation, an unreadable attachment and a mail or network error apart,
 * leaving the wording of the last to describe(). The message source must already be open.
 */
#include "mail/SmtpSender.h"
#include "mail/MimeMessage.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

#include <mutex>

namespace {

// The pointers are borrowed from the caller of send() and must stay valid until
// curl_easy_perform() returns. The callbacks write readError and replies, which send() reads once
// the transfer is over.
struct Transfer
{
    MimeMessageSource* message = nullptr;
    const SmtpSender::Progress* progress = nullptr;
    const std::atomic_bool* cancel = nullptr;
    QString readError;
    QStringList replies;    // the server's last reply lines (never what we sent)
};

// Hands libcurl the next piece of the message. Returning 0 ends the upload, so a failed read must
// return the abort code instead, or a cut-off message would go out as if complete. The failing
// file's path is kept for the error text.
size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load())
        return CURL_READFUNC_ABORT;
    const qint64 n = t->message->read(buffer, qint64(size * count));
    if (n < 0) {
        t->readError = t->message->error();
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

// A return value other than 0 stops the transfer. libcurl also calls this while it waits for the
// server, so a cancel is noticed even when no data is being read. The amounts reported are the
// message's own: bytes handed to libcurl, not bytes confirmed by the server.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load())
        return 1;
    if (t->progress && *t->progress)
        (*t->progress)(t->message->produced(), t->message->totalSize());
    return 0;
}

// Keeps the server's replies for the error message. Only incoming lines are looked at:
// outgoing ones carry the login.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* t = static_cast<Transfer*>(user);
    // The data has no terminating zero, so the size must be passed along.
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (!line.isEmpty()) {
        t->replies << line;
        // Only the latest 8 lines are kept; a refusal is followed by few others before the
        // connection closes.
        if (t->replies.size() > 8)
            t->replies.removeFirst();
    }
    return 0;
}

// The last refusal (4xx or 5xx) rather than the closing "221 Bye".
QString lastReply(const Transfer& t)
{
    // With "550 ..." followed by "221 Bye", the backward search passes the farewell and returns
    // the 550 line. If no line starts with 4 or 5 the result is empty, and withReply() shows
    // libcurl's reason instead.
    for (qsizetype i = t.replies.size() - 1; i >= 0; --i) {
        const QString& line = t.replies.at(i);
        if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5')))
            return line;
    }
    return {};
}

// Builds the user's message from the result code, libcurl's detail text and the collected replies.
// The detail is preferred to the general text for the code, which fills in when the detail is
// blank. Failures of the connection name the server or the reason, while refusals quote the
// server's own reply.
QString describe(CURLcode code, const char* detail, const Transfer& t, const SmtpSettings& s)
{
    const QString reason = QString::fromUtf8(detail).trimmed().isEmpty()
                               ? QString::fromUtf8(curl_easy_strerror(code))
                               : QString::fromUtf8(detail).trimmed();
    const QString reply = lastReply(t);
    const QString server = QStringLiteral("%1:%2").arg(s.server).arg(s.port);
    const auto withReply = [&](const QString& text) {
        return reply.isEmpty() ? text + QStringLiteral(" (") + reason + QStringLiteral(")")
                               : text + QStringLiteral(" ") + reply;
    };
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return kom("Nie znaleziono serwera poczty:") + QLatin1Char(' ') + s.server;
    case CURLE_COULDNT_CONNECT:
        return kom("Nie można połączyć się z serwerem poczty") + QLatin1Char(' ') + server + QStringLiteral(" (") +
               reason + QStringLiteral(")");
    case CURLE_OPERATION_TIMEDOUT:
        return kom("Serwer poczty nie odpowiada (przekroczony czas oczekiwania):") + QLatin1Char(' ') + server;
    case CURLE_LOGIN_DENIED:
        return withReply(kom("Serwer poczty odrzucił logowanie:"));
    case CURLE_USE_SSL_FAILED:
        return kom("Serwer poczty nie obsługuje szyfrowania TLS, a w ustawieniach zaznaczono \"Użyj SSL\". "
                   "Wiadomość nie została wysłana.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return kom("Certyfikat serwera poczty nie jest zaufany:") + QLatin1Char(' ') + reason;
    case CURLE_SSL_CONNECT_ERROR:
        return kom("Nie udało się nawiązać połączenia szyfrowanego z serwerem poczty:") + QLatin1Char(' ') + reason;
    case CURLE_SSL_CACERT_BADFILE:
        return kom("Nie można odczytać pliku zaufanych certyfikatów:") + QLatin1Char(' ') + s.extraCaFile;
    default:
        break;
    }
    const QString detailText = QString::fromUtf8(detail);
    // No result code above singles out a refused address, so the beginning of libcurl's detail
    // text, which names the SMTP command, tells recipient from sender.
    if (detailText.startsWith(QLatin1String("RCPT")))
        return withReply(kom("Serwer poczty odrzucił adres odbiorcy:"));
    if (detailText.startsWith(QLatin1String("MAIL")))
        return withReply(kom("Serwer poczty odrzucił adres nadawcy:"));
    return withReply(kom("Błąd wysyłania wiadomości:"));
}

// Several sends may start on different threads, and the global setup must run once, before the
// first handle is created.
void curlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// The first pattern takes dotted labels that begin and end with a letter or digit, which covers
// IPv4 addresses too. The second takes IPv6 by its characters alone and needs at least one colon.
// Neither admits '/', '@' or brackets, so a name cannot add a path or a login to the URL.
bool SmtpSender::isValidServerName(const QString& server)
{
    static const QRegularExpression host(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\\.?$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    return host.match(server).hasMatch() || ipv6.match(server).hasMatch();
}

// Delivers to the recipients given here, whatever the To and Cc headers inside the message say.
// The checks that return early all stand before the handle is created; after that there is a
// single way out, which frees the handle and the recipient list.
SmtpResult SmtpSender::send(const SmtpSettings& s, const MailAddress& from, const QList<MailAddress>& recipients,
                            MimeMessageSource& message, const Progress& progress, const std::atomic_bool* cancel)
{
    SmtpResult result;
    if (s.server.trimmed().isEmpty()) {
        result.error = kom("Nie podano serwera SMTP. Uzupełnij ustawienia poczty e-mail.");
        return result;
    }
    if (!isValidServerName(s.server)) {
        result.error = kom("Nieprawidłowa nazwa serwera SMTP:") + QLatin1Char(' ') + s.server;
        return result;
    }
    if (s.port <= 0 || s.port > 65535) {
        result.error = kom("Nieprawidłowy numer portu serwera SMTP:") + QLatin1Char(' ') + QString::number(s.port);
        return result;
    }
    QByteArray extraCa;
    // Without encryption no certificate is checked, so an unreadable file matters only for the two
    // TLS modes.
    if (s.security != SmtpSettings::Security::None && !s.extraCaFile.isEmpty()) {
        QFile file(s.extraCaFile);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = kom("Nie można odczytać pliku zaufanych certyfikatów:") + QLatin1Char(' ') + s.extraCaFile;
            return result;
        }
        extraCa = file.readAll();
    }

    curlGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = kom("Błąd wysyłania wiadomości:") + QStringLiteral(" curl_easy_init");
        return result;
    }
    const bool implicitTls = s.security == SmtpSettings::Security::Implicit;
    const QString hostPart = s.server.contains(QLatin1Char(':')) ? QLatin1Char('[') + s.server + QLatin1Char(']')
                                                                 : s.server;
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(implicitTls ? "smtps" : "smtp", hostPart).arg(s.port).toUtf8();
    const QByteArray fromEnvelope = from.envelopeForm();
    curl_slist* rcpt = nullptr;
    // curl_slist_append() copies the string, so the temporary from envelopeForm() may go at once.
    for (const MailAddress& r : recipients)
        rcpt = curl_slist_append(rcpt, r.envelopeForm().constData());
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();

    Transfer transfer;
    transfer.message = &message;
    transfer.progress = &progress;
    transfer.cancel = cancel;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for timeouts, which would not suit a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromEnvelope.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    // An empty user name means sending without a login.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // With CURLUSESSL_ALL the transfer fails if the server offers no TLS, instead of going on in
    // plain text with the login.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(s.security == SmtpSettings::Security::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate be issued for the host name in the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Declared outside the block because the blob is passed without copying: the bytes must stay
    // alive and unchanged until the transfer ends.
    QByteArray trusted;
    if (!extraCa.isEmpty()) {
        // A blob replaces libcurl's bundle, so the system's roots go in first: the extra
        // certificates are added to them, not put in their place.
        char* systemBundle = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle);
        if (systemBundle) {
            QFile bundle(QString::fromLocal8Bit(systemBundle));
            // The added line break keeps the last system certificate apart from the first extra
            // one if the bundle does not end with one.
            if (bundle.open(QIODevice::ReadOnly))
                trusted = bundle.readAll() + '\n';
        }
        trusted += extraCa;
        curl_blob blob{trusted.data(), size_t(trusted.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutSeconds));
    // Two limits share one setting: this one covers waiting for a reply, the low-speed pair covers
    // data moving at under 1 byte per second. No limit is set on the whole transfer, so a large
    // attachment may take as long as it keeps moving.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(s.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(s.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    // The progress callback runs only with this set to 0, and cancelling during a wait depends on
    // it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    // Replies reach onDebug() only in verbose mode. The callback must be set as well, or libcurl
    // would write the dialogue to stderr.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(curl);
    // The handle goes first, since it refers to the recipient list without owning a copy.
    curl_easy_cleanup(curl);
    curl_slist_free_all(rcpt);

    if (code == CURLE_OK) {
        result.ok = true;
        if (progress)
            progress(message.totalSize(), message.totalSize());
    } else if (cancel && cancel->load() && (code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_READ_ERROR)) {
        result.cancelled = true;
        result.error = kom("Wysyłanie wiadomości zostało przerwane.");
    } else if (!transfer.readError.isEmpty()) {
        result.error = kom("Nie można odczytać pliku załącznika:") + QLatin1Char(' ') + transfer.readError;
    } else {
        result.error = describe(code, errorBuffer, transfer, s);
    }
    return result;
}
