/*
 * Loads the signing secret from its hex file, or creates that file with fresh random bytes when
 * there is none. Each failure goes through one helper that fills in the optional message and
 * yields nothing.
 */
#include "server/auth/jwt_secret_file.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

namespace JwtSecretFile {
namespace {

constexpr int SecretBytes = 48;
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QByteArray> fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> loadOrCreate(const QString &dataDir, QString *errorMessage)
{
    QFile file(QDir(dataDir).filePath(QStringLiteral("jwt_secret")));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(errorMessage, QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        // Trimming allows for a trailing newline. 32 bytes take 64 hex digits; a file written
        // below holds 96, for 48 bytes.
        const QByteArray secret = QByteArray::fromHex(file.readAll().trimmed());
        if (secret.size() < 32)
            return fail(
                errorMessage,
                QStringLiteral("%1 does not hold a valid secret; delete it to create a new one").arg(file.fileName()));
        file.setPermissions(OwnerOnly);
        return secret;
    }

    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // secret is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(errorMessage, QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString()));
    if (!file.setPermissions(OwnerOnly)) {
        // An empty file left behind would be refused as too short on the next start.
        file.remove();
        return fail(errorMessage, QStringLiteral("Cannot restrict the permissions of %1").arg(file.fileName()));
    }
    QByteArray secret(SecretBytes, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(secret.size()));
    // The write may only fill a buffer; the flush brings out a disk error before the secret is
    // handed out.
    if (file.write(secret.toHex()) < 0 || !file.flush()) {
        file.remove();
        return fail(errorMessage, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    }
    return secret;
}

} // namespace JwtSecretFile
