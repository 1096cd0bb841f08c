/*
 * Checks a file's bytes against a detached Ed25519 signature with libsodium. The steps run from
 * cheap to costly: lengths first, then library start-up, then the file itself. A failure at any
 * step gives plain false, so a caller cannot tell an unreadable file from a wrong signature.
 */
#include "update/ReleaseSignature.h"

#include <QFile>

#include <sodium.h>

namespace ReleaseSignature {

QByteArray builtInPublicKey()
{
    return QByteArray::fromHex("eb9f45e0de6e79431cc78ca990d5fd99f6b5bf754f28d114fafae5b48aaf2590");
}

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    // libsodium gets bare pointers and reads fixed lengths from them, so a shorter array would be
    // read past its end.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read;
    if (size > 0 && !bytes) {
        read = file.readAll();
        if (read.size() != size)
            return false;
        bytes = reinterpret_cast<const uchar*>(read.constData());
    }
    static const uchar empty = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const uchar*>(signature.constData()), bytes ? bytes : &empty,
                                       quint64(size), reinterpret_cast<const uchar*>(publicKey.constData())) == 0;
}

} // namespace ReleaseSignature
