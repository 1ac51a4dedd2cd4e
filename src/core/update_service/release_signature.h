#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures over release archives.
//
// The signed message is bound to the archive's file name and its build number, so a genuine
// archive cannot be passed off as another platform's or as a newer build than it is:
//   "pennyloft-release\n" + archive file name + "\n" + build number + "\n" + archive bytes
// It is signed in the pre-hashed form (Ed25519ph), which lets both sides stream large files.
//
// Keys and signatures travel as base64 text: the public key (32 bytes) as a setting, the
// secret key (64 bytes) in the release maker's key file, the signature (64 bytes) in the file
// "<archive name>.sig" beside the archive on the update server.
namespace ReleaseSignature {

struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

KeyPair generateKeyPair();

// Throws AppError when the file cannot be read or the key has the wrong size.
QByteArray sign(const QString &archivePath, const QString &archiveName, int buildNumber, const QByteArray &secretKey);

// False for a wrong signature, a key or signature of the wrong size or an unreadable file.
bool verify(const QString &archivePath, const QString &archiveName, int buildNumber, const QByteArray &signature,
            const QByteArray &publicKey);

// Base64 text (surrounding white space allowed) to bytes; empty when the text is not base64.
QByteArray decodeBase64Text(const QByteArray &text);

} // namespace ReleaseSignature
