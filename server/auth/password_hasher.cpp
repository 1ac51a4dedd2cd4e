/*
 * Turns passwords into libsodium hash strings and checks them. Salt and cost settings travel
 * inside the string, so checking needs nothing but the string and the password.
 */
#include "server/auth/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace PasswordHasher {

QByteArray hash(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The text is zero-terminated, so this copies up to the terminator and not the whole buffer.
    return QByteArray(text);
}

bool verify(const QByteArray &storedHash, const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

void verifyAgainstDummy(const QString &password)
{
    // Hashed once, on the first call; later calls cost one verification.
    static const QByteArray dummy = hash(QStringLiteral("pennyloft-dummy-password"));
    verify(dummy, password);
}

} // namespace PasswordHasher
