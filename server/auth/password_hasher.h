#pragma once

#include <QByteArray>
#include <QString>

// argon2id password hashes in libsodium's self-describing text form.
namespace PasswordHasher {

QByteArray hash(const QString &password);
bool verify(const QByteArray &storedHash, const QString &password);
// Spends the time of one verification, so that an unknown e-mail answers no faster than a
// wrong password.
void verifyAgainstDummy(const QString &password);

} // namespace PasswordHasher
