/*
 * Signs and checks release archives with libsodium's multi-part signing functions. sign and verify
 * both send the message through hashArchive, so the two sides hash the same bytes in the same
 * order, and then finish the state with the secret or the public key. Failures differ by side:
 * sign throws, while verify answers false.
 */
#include "core/update_service/release_signature.h"

#include "core/errors/app_error.h"

#include <QFile>

#include <sodium.h>

namespace ReleaseSignature {

namespace {

void ensureSodium()
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        throw AppError::format(QStringLiteral("The signature library could not be started."));
}

// Feeds the bound prefix and the archive's bytes to the state; false when the file cannot be
// read to its end.
bool hashArchive(crypto_sign_state &state, const QString &archivePath, const QString &archiveName, int buildNumber)
{
    // These bytes are part of what is signed: a change here makes existing signatures fail. The
    // line ends keep name and number apart, so "a" with build 12 differs from "a1" with build 2.
    const QByteArray prefix =
        "pennyloft-release\n" + archiveName.toUtf8() + '\n' + QByteArray::number(buildNumber) + '\n';
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(prefix.constData()), prefix.size());

    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        // Only the bytes just read are fed; the rest of the chunk may hold old or unset data.
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()),
                           static_cast<unsigned long long>(read));
    }
}

} // namespace

KeyPair generateKeyPair()
{
    ensureSodium();
    // The buffers may start unset because crypto_sign_keypair fills both, and it relies on exactly
    // these sizes.
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized),
                 QByteArray(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized)};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray sign(const QString &archivePath, const QString &archiveName, int buildNumber, const QByteArray &secretKey)
{
    ensureSodium();
    // libsodium gets a bare pointer and reads a fixed number of bytes, so the size has to be
    // checked before the call.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw AppError::invalidArgument(QStringLiteral("The secret key must be %1 bytes, not %2.")
                                            .arg(crypto_sign_SECRETKEYBYTES)
                                            .arg(secretKey.size()));
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashArchive(state, archivePath, archiveName, buildNumber))
        throw AppError::invalidArgument(QStringLiteral("Cannot read %1.").arg(archivePath));
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

bool verify(const QString &archivePath, const QString &archiveName, int buildNumber, const QByteArray &signature,
            const QByteArray &publicKey)
{
    // A library that does not start counts as a failed check here instead of throwing. The sizes
    // are tested before any pointer is handed over.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashArchive(state, archivePath, archiveName, buildNumber))
        return false;
    QByteArray signatureCopy = signature; // libsodium takes the signature as non-const
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(signatureCopy.data()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

QByteArray decodeBase64Text(const QByteArray &text)
{
    // Trimming comes first, because the strict option would otherwise refuse the line end of a
    // text file. An empty result later fails the size test in verify.
    const auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

} // namespace ReleaseSignature
