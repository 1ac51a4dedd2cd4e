#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the server trusts about the caller once an access token has been verified.
struct AccessClaims
{
    QString userId; // the token's "sub"
    QString role; // "authenticated" for a signed-in user, "anon" for the publishable key
    QString email;
    qint64 expiresAt = 0; // the token's "exp", seconds since 1970-01-01 UTC
};

// Verifies a token's signature and expiry; nothing for a token that fails either check.
using AccessTokenVerifier = std::function<std::optional<AccessClaims>(const QString &token)>;
