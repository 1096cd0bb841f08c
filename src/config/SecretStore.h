#pragma once
#include <QString>

// Protects secrets stored in settings files (the mail password): libsodium
// secretbox with a random per-user key kept in a 0600 file in the user's data
// folder, never beside the settings. Protected values carry a fixed prefix so
// that plain values of older files are still recognised.
namespace SecretStore {

inline constexpr auto kPrefix = "SKSB1:";

// The protected form of plain (empty stays empty); empty when no key can be made.
QString protect(const QString& plain);
// The plain text of a stored value: protected values are opened, anything else is
// taken as an older plain value. A protected value that cannot be opened gives "".
QString reveal(const QString& stored);
bool isProtected(const QString& stored);
// Where the key lives (created on first use).
QString keyFilePath();

} // namespace SecretStore
