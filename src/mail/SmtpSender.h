#pragma once
#include "mail/MailAddress.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class MimeMessageSource;

// How to reach the mail server.
struct SmtpSettings
{
    QString server;
    int port = 587;
    QString user;
    QString password;
    // None sends in plain text; the other two require TLS and never drop it.
    enum class Security { None, StartTls, Implicit };
    Security security = Security::None;
    // A PEM file of extra trusted certificates, besides the system's roots.
    QString extraCaFile;
    int connectTimeoutSeconds = 30;
    // A server that neither answers nor takes data for this long ends the send.
    int stallTimeoutSeconds = 60;
};

struct SmtpResult
{
    bool ok = false;
    bool cancelled = false;
    QString error;      // one line in Polish, with the server's reply or the reason
};

// Sends one message over SMTP through libcurl. Blocking; run it on a worker thread.
class SmtpSender
{
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    SmtpResult send(const SmtpSettings& settings, const MailAddress& from, const QList<MailAddress>& recipients,
                    MimeMessageSource& message, const Progress& progress = {},
                    const std::atomic_bool* cancel = nullptr);

    // True for a host name or an IP address that can go into the server URL as it is.
    static bool isValidServerName(const QString& server);
};
