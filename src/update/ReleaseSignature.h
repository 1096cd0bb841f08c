#pragma once
#include <QByteArray>
#include <QString>

// Ed25519 detached signatures of released program files (64 raw bytes in a ".sig"
// file beside the program), checked with libsodium.
namespace ReleaseSignature {

// The release public key built into the program (32 raw bytes). The matching secret
// key never enters the repository; scripts/sign-release.sh signs with it.
QByteArray builtInPublicKey();

// True when signature is a valid signature of the file's bytes under publicKey.
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

} // namespace ReleaseSignature
