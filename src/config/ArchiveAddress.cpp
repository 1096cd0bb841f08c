/*
 * Recognises, splits and rebuilds the connection address of a server archive. The parser cuts the
 * trimmed text into user, host with port, and database while it is still percent-encoded, and
 * decodes each part only afterwards, so an encoded "/" or "@" cannot shift a boundary. The writer
 * encodes the parts again and always states the port, so addresses that differ only in scheme
 * spelling or an omitted default port come out the same.
 */
#include "config/ArchiveAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace ArchiveAddress {

bool isServer(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<Server> parse(const QString& text, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<Server> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    static const QRegularExpression form(
        QStringLiteral("^postgres(?:ql)?://([^@/?#]+)@([^/?#]*)/([^/?#]+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return fail(QStringLiteral("Adres bazy na serwerze ma postać postgresql://użytkownik@serwer:port/baza."));
    Server s;
    const QString user = m.captured(1);
    // Tested before decoding: a raw ":" would separate a password, while "%3A" is accepted as part
    // of the user name.
    if (user.contains(QChar(':')))
        return fail(QStringLiteral("Hasło nie może być częścią adresu; program zapyta o nie i przechowa je zaszyfrowane."));
    s.user = QUrl::fromPercentEncoding(user.toUtf8());
    QString hostPort = m.captured(2);
    // "host:port", "[::1]:port" or a percent-encoded socket folder.
    static const QRegularExpression portAtEnd(QStringLiteral("^(.*?)(?::(\\d{1,5}))?$"));
    // The lazy host group leaves a final ":digits" to the port: "[::1]:5433" gives "[::1]" and
    // 5433. Without a port the default in Server stays.
    const QRegularExpressionMatch hp = portAtEnd.match(hostPort);
    QString host = hp.captured(1);
    if (!hp.captured(2).isEmpty()) {
        s.port = hp.captured(2).toInt();
        if (s.port < 1 || s.port > 65535)
            return fail(QStringLiteral("Nieprawidłowy numer portu: %1").arg(hp.captured(2)));
    }
    if (host.startsWith(QChar('[')) && host.endsWith(QChar(']')))
        host = host.mid(1, host.size() - 2);
    s.host = QUrl::fromPercentEncoding(host.toUtf8());
    s.database = QUrl::fromPercentEncoding(m.captured(3).toUtf8());
    if (s.user.isEmpty() || s.database.isEmpty())
        return fail(QStringLiteral("Adres musi podawać użytkownika i nazwę bazy danych."));
    return s;
}

QString canonical(const Server& s)
{
    QString host = s.host;
    // A socket folder must be encoded, as its slashes would otherwise end the host part: "/run/pg"
    // becomes "%2Frun%2Fpg".
    if (host.contains(QChar('/')))
        host = QString::fromUtf8(QUrl::toPercentEncoding(host));
    else if (host.contains(QChar(':')))
        host = QChar('[') + host + QChar(']');
    // Joined, not .arg(): a percent-encoded part holds "%2F", which arg() would replace.
    return QStringLiteral("postgresql://") + QString::fromUtf8(QUrl::toPercentEncoding(s.user)) + QChar('@') + host +
           QChar(':') + QString::number(s.port) + QChar('/') + QString::fromUtf8(QUrl::toPercentEncoding(s.database));
}

} // namespace ArchiveAddress
