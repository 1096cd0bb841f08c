#include "update/UpdateRules.h"

#include <QFileInfo>
#include <QUrl>

namespace UpdateRules {

QString defaultAddress()
{
    return QStringLiteral("https://skrytnik.varnhold.example/");
}

QString normalisedAddress(const QString& address)
{
    QString a = address.trimmed();
    const QUrl url(a, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    if (!a.endsWith(QChar('/')))
        a += QChar('/');
    return a;
}

static QString versionParameter(const QString& version)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(version, "."));
}

QString versionQueryUrl(const QString& address, const QString& version)
{
    return address + QStringLiteral("akt.php?akc=check&id=ZV&ver=") + versionParameter(version);
}

QString updatePageUrl(const QString& address, const QString& version)
{
    return address + QStringLiteral("update.php?id=ZV&ver=") + versionParameter(version);
}

QString defaultProgramUrl(const QString& address)
{
    return address + QStringLiteral("SkrytnikPortable");
}

QString announcedVersion(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    if (text.size() <= 3 || !text.startsWith(QLatin1String("OK:")))
        return {};
    QString version = text.mid(3, 100);
    // Only the version text is ever used or shown: nothing that could steer a terminal
    // or a message box.
    version.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    return version;
}

bool isNewVersion(const QString& announced, const QString& running)
{
    return !announced.isEmpty() && announced != running;
}

int dayNumber(const QDate& date)
{
    return int(QDate(1899, 12, 30).daysTo(date));
}

bool isSystemInstall(const QString& programFile)
{
    return QFileInfo(programFile).absoluteFilePath().startsWith(QLatin1String("/usr/"));
}

} // namespace UpdateRules
