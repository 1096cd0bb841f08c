#include "update/UpdateRules.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// Every build carries its release version in its file: a downloaded program's own
// version is read from there before it may replace the running one.
extern const char kSkrytnikReleaseMark[];
[[gnu::used]] const char kSkrytnikReleaseMark[] = "SKRYTNIK-RELEASE-VERSION=" SKRYTNIK_VERSION ";";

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
    QString version = text.mid(3).trimmed().left(100);
    // Only the version text is ever used or shown: nothing that could steer a terminal
    // or a message box.
    version.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    // A line end or blank around the version is no part of it.
    return version.trimmed();
}

std::optional<int> compareVersions(const QString& a, const QString& b)
{
    const auto parts = [](const QString& v, QList<qulonglong>* out) {
        if (v.isEmpty())
            return false;
        for (const QString& part : v.split(QChar('.'))) {
            bool ok = false;
            const qulonglong n = part.toULongLong(&ok);
            if (!ok || part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
                return false;
            out->append(n);
        }
        return true;
    };
    QList<qulonglong> x, y;
    if (!parts(a, &x) || !parts(b, &y))
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qulonglong p = x.value(i, 0), q = y.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

QByteArray releaseMark()
{
    return QByteArray(kSkrytnikReleaseMark);
}

QString releaseVersionOf(const QString& programFile)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const QByteArrayView bytes(mapped, file.size());
    // Made here, not written as one literal, so that this code's own bytes hold no mark.
    const QByteArray key = QByteArray("SKRYTNIK-RELEASE-") + QByteArray("VERSION=");
    QString found;
    for (qsizetype at = bytes.indexOf(key); at >= 0 && found.isEmpty(); at = bytes.indexOf(key, at + 1)) {
        const qsizetype from = at + key.size();
        const qsizetype end = bytes.indexOf(';', from);
        if (end < 0 || end - from > 40)
            continue;
        const QString version = QString::fromLatin1(bytes.sliced(from, end - from));
        if (compareVersions(version, version))
            found = version;
    }
    file.unmap(const_cast<uchar*>(mapped));
    return found;
}

qint64 downloadLimit(qint64 runningProgramSize)
{
    // A program file that cannot be measured: a generous bound still.
    if (runningProgramSize <= 0)
        return qint64(512) << 20;
    return std::max<qint64>(runningProgramSize * 4, qint64(1) << 20);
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
