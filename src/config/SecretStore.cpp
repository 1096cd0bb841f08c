/*
 * Turns a secret into prefixed text for a settings file and back again. protect() and reveal()
 * both get the key from loadOrCreateKey(), so a value opens only with the key file it was made
 * with. The encoded bytes are the nonce followed by the authentication tag and the ciphertext.
 */
#include "config/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

namespace SecretStore {

namespace {

bool loadOrCreateKey(unsigned char key[crypto_secretbox_KEYBYTES])
{
    // sodium_init may be called again and again: it returns 1 when the library is already set up,
    // and only a negative result is a failure.
    if (sodium_init() < 0)
        return false;
    const QString path = keyFilePath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = existing.readAll();
        if (bytes.size() == crypto_secretbox_KEYBYTES) {
            memcpy(key, bytes.constData(), crypto_secretbox_KEYBYTES);
            return true;
        }
        return false; // never replace a key that might still open stored values
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    crypto_secretbox_keygen(key);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Access is narrowed before the key bytes are written, so they are not put into a file with
    // wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written key does
    // not appear under the final path.
    if (!file.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QString keyFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("varnhold/skrytnik/secret.key"));
}

bool isProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(kPrefix));
}

QString protect(const QString& plain)
{
    if (plain.isEmpty())
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadOrCreateKey(key))
        return {};
    const QByteArray message = plain.toUtf8();
    // An 8-byte message needs 24 + 16 + 8 = 48 bytes, which become 64 base64 characters after the
    // prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under the same key, so each call draws a new one; the same secret
    // therefore gives a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), message.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    return QLatin1String(kPrefix) + QString::fromLatin1(box.toBase64());
}

QString reveal(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(strlen(kPrefix))).toLatin1());
    // Anything under 40 bytes cannot hold nonce and tag, and would make the length of the plain
    // buffer below negative.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadOrCreateKey(key))
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // This length still includes the tag: a 48-byte box leaves 24 bytes here and 8 bytes of plain
    // text.
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              nonce + crypto_secretbox_NONCEBYTES, cipherLen, nonce, key);
    sodium_memzero(key, sizeof key);
    // A nonzero result means the tag did not match, because the key is another one or the bytes
    // were altered.
    return rc == 0 ? QString::fromUtf8(plain) : QString();
}

} // namespace SecretStore
