#pragma once

#include "server/access_claims.h"
#include "server/auth/jwt_codec.h"
#include "server/server_clock.h"

// Issues and checks the server's HS256 access tokens and its publishable (anon) key.
class AccessTokens
{
public:
    AccessTokens(JwtCodec codec, ServerClock clock, qint64 lifetimeSeconds);

    struct Issued
    {
        QString token;
        qint64 expiresIn = 0;
        qint64 expiresAt = 0;
    };
    Issued issue(const QString &userId, const QString &email, const QString &sessionId) const;

    // The publishable key: role "anon", no expiry in practice. Its issue time is fixed by
    // the caller so that the same secret always gives the same key.
    QString anonKey(qint64 issuedAt) const;

    enum class Status
    {
        Valid,
        Invalid,
        Expired
    };
    struct Check
    {
        Status status = Status::Invalid;
        AccessClaims claims;
        QString sessionId;
    };
    Check check(const QString &token) const;

    // A self-contained verifier (signature and expiry) for other layers.
    AccessTokenVerifier verifier() const;

private:
    JwtCodec m_codec;
    ServerClock m_clock;
    qint64 m_lifetimeSeconds;
};
