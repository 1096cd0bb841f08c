// Sending over SMTP to a real server on loopback: what arrives, TLS rules, refusals.
#include "MailRig.h"
#include "mail/MimeMessage.h"
#include "mail/SmtpSender.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Security = SmtpSettings::Security;

// The certificates are made on the first call and shared by both TLS tests. They live until the
// program ends, so the paths copied into the case tables stay usable; check ok before using them.
mailrig::Certificates& certificates()
{
    static mailrig::Certificates certs;
    return certs;
}

MailMessage simpleMessage()
{
    MailMessage m;
    m.from = {QStringLiteral("Skrytnik"), QStringLiteral("nadawca@example.com")};
    m.to = {{QString(), QStringLiteral("odbiorca@example.com")}};
    m.subject = QStringLiteral("Próba");
    m.body = QStringLiteral("Treść");
    return m;
}

// The envelope recipients are To and Cc together, passed separately from the headers in the
// source. The source is local, so send() must be done with it on return. EXPECT is used because
// ASSERT cannot stand in a function that returns a value.
SmtpResult sendTo(const SmtpSettings& settings, const MailMessage& m, SmtpSender::Progress progress = {},
                  const std::atomic_bool* cancel = nullptr)
{
    MimeMessageSource source(m);
    EXPECT_TRUE(source.open(nullptr));
    QList<MailAddress> rcpt = m.to;
    rcpt += m.cc;
    return SmtpSender().send(settings, m.from, rcpt, source, progress, cancel);
}

// The timeouts bound how long a broken case can hold up the run; a test that wants a stall
// shortens its own copy.
SmtpSettings local(int port, Security security = Security::None)
{
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = security;
    s.connectTimeoutSeconds = 10;
    s.stallTimeoutSeconds = 20;
    return s;
}

TEST(SmtpSend, ReaderSeesTheSubjectNamesBodyAndFilesAsMeant)
{
    mailrig::SmtpServer server;
    testsupport::TempFolder dir;
    MailMessage m;
    // Quotes inside the display name have to be escaped in the header and must come back as plain
    // quotes.
    m.from = {QStringLiteral("Biuro Rachunkowe \"Żółw\""), QStringLiteral("biuro@example.com")};
    m.to = {{QStringLiteral("Łucja Świątek"), QStringLiteral("lucja@example.com")}};
    m.cc = {{QString(), QStringLiteral("kopia@example.com")}};
    m.subject = QStringLiteral("Informacja dotycząca dokumentu: Faktura 12/2015 zażółć gęślą jaźń ") +
                QString(120, QChar(0x0119));
    // The 1500 letters exceed the 998 octets a mail line may have, and one line begins with a dot.
    // The body still has to arrive character for character, including the blank line and the final
    // line break.
    m.body = QStringLiteral("Witam,\r\n\r\n.kropka\r\nW załączeniu ") + QString(1500, QLatin1Char('x')) +
             QStringLiteral("\r\n\r\nPozdrawiam,\r\n");
    const QStringList names = {QStringLiteral("Załącznik nr 1) Faktura 12_2015 strona 1_1.pdf"),
                               QStringLiteral("Załącznik nr 2) Umowa_2.jpg"),
                               QString(90, QChar(0x0142)) + QStringLiteral(" długa nazwa_1.txt"), QStringLiteral("pusty_1.bin")};
    // Entries match names by index. The third holds a line with only a dot, which would end the
    // SMTP data if it were sent unencoded, and the fourth is an empty file that must still arrive
    // as an attachment.
    QList<QByteArray> contents = {QByteArray("%PDF-1.4\n") + QByteArray(300000, 'p'), QByteArray(5000, '\xff'),
                                  QByteArray("linia\r\n.\r\nkoniec"), QByteArray()};
    for (int i = 0; i < names.size(); ++i) {
        m.attachments << dir.file(names[i]);
        ASSERT_TRUE(testsupport::writeAll(m.attachments.last(), contents[i]));
    }

    const SmtpResult r = sendTo(local(server.port()), m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(server.count(), 1);
    const QJsonObject got = server.message(1);
    EXPECT_EQ(got["subject"].toString(), m.subject);
    EXPECT_EQ(got["from"].toArray().at(0).toString(), QStringLiteral("Biuro Rachunkowe \"Żółw\" <biuro@example.com>"));
    EXPECT_EQ(got["to"].toArray().at(0).toString(), QStringLiteral("Łucja Świątek <lucja@example.com>"));
    EXPECT_EQ(got["cc"].toArray().at(0).toString(), QStringLiteral("kopia@example.com"));
    // The envelope sender is the bare address, without the display name that the From header
    // carries.
    EXPECT_EQ(got["mail_from"].toString(), QStringLiteral("biuro@example.com"));
    // One To and one Cc address make two envelope recipients.
    EXPECT_EQ(got["rcpt_tos"].toArray().size(), 2);
    EXPECT_EQ(got["body"].toString(), m.body);
    EXPECT_FALSE(got["date"].toString().isEmpty());
    EXPECT_TRUE(got["message_id"].toString().endsWith(QLatin1String("@example.com>")));
    EXPECT_TRUE(got["defects"].toArray().isEmpty());
    EXPECT_EQ(mailrig::attachmentNames(got), names);
    const QJsonArray atts = got["attachments"].toArray();
    EXPECT_EQ(atts.at(0).toObject()["content_type"].toString(), QStringLiteral("application/pdf"));
    // The content is 5000 bytes of 0xff, which is no JPEG, so this type can only come from the
    // .jpg name.
    EXPECT_EQ(atts.at(1).toObject()["content_type"].toString(), QStringLiteral("image/jpeg"));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(mailrig::attachmentBytes(got, i), contents[i]) << i;
        EXPECT_TRUE(atts.at(i).toObject()["defects"].toArray().isEmpty()) << i;
    }
}

TEST(SmtpSend, TlsIsUsedWhenAskedAndNeverDropped)
{
    mailrig::Certificates& c = certificates();
    ASSERT_TRUE(c.ok);
    struct Case
    {
        const char* what;
        QStringList serverOptions;
        Security security;
        QString caFile;
        bool ok;
        const char* error;
    };
    // Trust in the test server hangs on the extra CA file: the same server certificate passes with
    // it and fails without it. The last row offers no TLS at all, and the send must give up
    // instead of going on in plain text.
    const Case cases[] = {
        {"plain as set", {}, Security::None, {}, true, ""},
        {"STARTTLS, trusted", {"--starttls", c.serverPem, c.serverKey}, Security::StartTls, c.caPem, true, ""},
        {"implicit TLS, trusted", {"--implicit-tls", c.serverPem, c.serverKey}, Security::Implicit, c.caPem, true, ""},
        {"STARTTLS, certificate of nobody we trust", {"--starttls", c.selfPem, c.selfKey}, Security::StartTls, c.caPem,
         false, "Certyfikat serwera poczty nie jest zaufany"},
        {"implicit TLS, no extra CA", {"--implicit-tls", c.serverPem, c.serverKey}, Security::Implicit, {}, false,
         "Certyfikat serwera poczty nie jest zaufany"},
        {"implicit TLS, certificate for another host", {"--implicit-tls", c.otherHostPem, c.otherHostKey},
         Security::Implicit, c.caPem, false, "Certyfikat serwera poczty nie jest zaufany"},
        {"TLS required, server without it", {}, Security::StartTls, c.caPem, false,
         "nie obsługuje szyfrowania TLS"},
    };
    for (const Case& t : cases) {
        // Each row gets a new server, so its message count starts at zero and its options cannot
        // affect another row.
        mailrig::SmtpServer server(t.serverOptions);
        SmtpSettings s = local(server.port(), t.security);
        s.extraCaFile = t.caFile;
        const SmtpResult r = sendTo(s, simpleMessage());
        EXPECT_EQ(r.ok, t.ok) << t.what << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(t.error))) << t.what << ": " << r.error.toStdString();
        // A refused certificate or missing TLS must stop the send before the message is handed
        // over, so the count stays 0.
        EXPECT_EQ(server.count(), t.ok ? 1 : 0) << t.what;
        if (t.ok) {
            // A message exists only after a success. The server's own view of the connection is
            // checked, since a send that silently used plain text would also return ok.
            EXPECT_EQ(server.message(1)["tls"].toBool(), t.security != Security::None) << t.what;
        }
    }
}

TEST(SmtpSend, LoginAndRecipientRefusalsCarryTheServersReply)
{
    mailrig::Certificates& c = certificates();
    ASSERT_TRUE(c.ok);
    struct Case
    {
        const char* what;
        QStringList serverOptions;
        QString user, password;
        bool ok;
        QStringList errorParts;
    };
    // All rows use STARTTLS with a trusted certificate, so a failure comes from the login or an
    // address and not from TLS.
    const QStringList tls = {"--starttls", c.serverPem, c.serverKey};
    // Without a login the refusal comes only at the sender address, with 530, while a wrong
    // password is already refused at the login with 535.
    const Case cases[] = {
        {"right login", tls + QStringList{"--auth", "jan:tajne hasło"}, "jan", "tajne hasło", true, {}},
        {"wrong password", tls + QStringList{"--auth", "jan:tajne hasło"}, "jan", "zle", false,
         {"Serwer poczty odrzucił logowanie", "535"}},
        {"no login where one is required", tls + QStringList{"--auth", "jan:x"}, "", "", false,
         {"Serwer poczty odrzucił adres nadawcy", "530"}},
        {"recipient refused", tls + QStringList{"--refuse-rcpt", "odbiorca"}, "", "", false,
         {"Serwer poczty odrzucił adres odbiorcy", "550", "User unknown"}},
    };
    for (const Case& t : cases) {
        mailrig::SmtpServer server(t.serverOptions);
        SmtpSettings s = local(server.port(), Security::StartTls);
        s.extraCaFile = c.caPem;
        s.user = t.user;
        s.password = t.password;
        const SmtpResult r = sendTo(s, simpleMessage());
        EXPECT_EQ(r.ok, t.ok) << t.what << ": " << r.error.toStdString();
        // Both halves are required: the program's own sentence and the code or text the server
        // answered with.
        for (const QString& part : t.errorParts)
            EXPECT_TRUE(r.error.contains(part)) << t.what << ": " << r.error.toStdString();
        // The password must not leak into the error text. contains() is true for an empty string,
        // so a row without a password looks for a control character instead.
        EXPECT_FALSE(r.error.contains(t.password.isEmpty() ? QStringLiteral("\x01") : t.password)) << t.what;
        EXPECT_EQ(server.count(), t.ok ? 1 : 0) << t.what;
        if (t.ok) {
            EXPECT_TRUE(server.message(1)["auth"].toBool());
        }
    }
}

TEST(SmtpSend, ProgressCountsUpToTheTotalAndCancelStopsTheSend)
{
    mailrig::SmtpServer server;
    testsupport::TempFolder dir;
    MailMessage m = simpleMessage();
    m.attachments = {dir.file("duzy.bin")};
    ASSERT_TRUE(testsupport::writeAll(m.attachments.first(), QByteArray(3 * 1024 * 1024, 'z')));

    // Starting at -1 lets a first report of 0 pass the order check, which also accepts equal
    // values in a row.
    qint64 last = -1, total = 0;
    bool monotonic = true;
    const SmtpResult ok = sendTo(local(server.port()), m, [&](qint64 sent, qint64 all) {
        monotonic = monotonic && sent >= last;
        last = sent;
        total = all;
    });
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_TRUE(monotonic);
    // 3 MiB in base64 are exactly 4 MiB, and headers and line breaks come on top, so the total
    // must be larger.
    EXPECT_GT(total, 4 * 1024 * 1024);
    EXPECT_EQ(last, total);

    std::atomic_bool cancel = false;
    // The flag is raised from inside the progress callback after 1 MiB of more than 4, so the send
    // has to look at it again while data is flowing.
    const SmtpResult stopped = sendTo(local(server.port()), m, [&](qint64 sent, qint64) {
        if (sent > 1024 * 1024)
            cancel = true;
    }, &cancel);
    EXPECT_FALSE(stopped.ok);
    // Cancelling is kept apart from other failures by its own flag, although ok is false and an
    // error text is set as well.
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.error.contains(QStringLiteral("przerwane"))) << stopped.error.toStdString();
    // The one message is from the first send, which went to the same server.
    EXPECT_EQ(server.count(), 1) << "the cancelled message must not arrive";
}

TEST(SmtpSend, ServerThatCannotBeReachedOrNamedIsReported)
{
    int closedPort = 0;
    {
        // The server exists only inside this block; afterwards its port number is known but nobody
        // listens there.
        mailrig::SmtpServer gone;
        closedPort = gone.port();
    }
    // A listener that never greets: the connection is made, no answer ever comes.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    // The braces set all fields to zero, and port 0 lets the system pick a free port, which
    // getsockname() reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into the listen queue without accept(), so the client
    // connects and then waits for a greeting.
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const int silentPort = ntohs(address.sin_port);

    struct Case { QString server; int port; const char* error; };
    // The first two rows separate a refused connection from a silent server. The host with a slash
    // and port 70000, above the highest port 65535, must be reported as wrong settings and not as
    // a failed connection.
    const Case cases[] = {
        {"127.0.0.1", closedPort, "Nie można połączyć się z serwerem poczty"},
        {"127.0.0.1", silentPort, "Serwer poczty nie odpowiada"},
        {"", 25, "Nie podano serwera SMTP"},
        {"smtp.example.com/evil?x", 25, "Nieprawidłowa nazwa serwera SMTP"},
        {"127.0.0.1", 70000, "Nieprawidłowy numer portu"},
    };
    for (const Case& t : cases) {
        SmtpSettings s = local(t.port);
        s.server = t.server;
        // Two seconds replace the 20 from local(), so the silent server is given up quickly.
        s.stallTimeoutSeconds = 2;
        const SmtpResult r = sendTo(s, simpleMessage());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(t.error))) << r.error.toStdString();
    }
    // The socket stays open until all rows are done; closed earlier, its port would refuse
    // connections like the first one.
    close(silent);
}

} // namespace
