#pragma once
#include <QString>

// Passwords of server archives, protected by SecretStore in a file of their own in the
// user's data folder (mode 0600), keyed by the archive address; never in sk.ini.
namespace ServerPasswords {

// The remembered password of address; empty when none is kept.
QString forAddress(const QString& address);
// Keeps (or with an empty password forgets) the password of address.
bool remember(const QString& address, const QString& password);
// Where the passwords are kept.
QString filePath();

} // namespace ServerPasswords
