/*
 * Stores and looks up one password per archive address in an ini file, passing each through
 * SecretStore on the way in and out. The file is loaded again for each call, so nothing is cached
 * here.
 */
#include "config/ServerPasswords.h"
#include "base/IniFile.h"
#include "config/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ServerPasswords {

namespace {
const QString kSection = QStringLiteral("Serwery");
}

QString filePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("varnhold/skrytnik/serwery.ini"));
}

QString forAddress(const QString& address)
{
    IniFile ini(filePath());
    ini.load();
    const QString stored = ini.readString(kSection, address);
    // Only protected values count: a plain one was never written by this program.
    return SecretStore::isProtected(stored) ? SecretStore::reveal(stored) : QString();
}

bool remember(const QString& address, const QString& password)
{
    const QString protectedValue = SecretStore::protect(password);
    // protect() gives an empty result both for an empty password and on failure; only the second
    // case may stop here. An empty password goes on and overwrites the stored value with an empty
    // one.
    if (!password.isEmpty() && protectedValue.isEmpty())
        return false;   // no key: never fall back to clear text
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    ini.load();
    ini.writeString(kSection, address, protectedValue);
    if (!ini.save())
        return false;
    // False at this point means the password was saved but the file's permissions could not be
    // set.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace ServerPasswords
