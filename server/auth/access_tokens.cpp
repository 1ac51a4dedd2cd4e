/*
 * Turns a user and session into signed claims and signed claims back into a checked identity.
 * issue and check must agree on the claim names, since check reads back what issue wrote. The
 * injected clock supplies both the issue time and the moment that expiry is judged against, while
 * anonKey takes its time from the caller.
 */
#include "server/auth/access_tokens.h"

#include <QJsonObject>

namespace {

const QString Issuer = QStringLiteral("pennyloft");
// The first factor is a qint64 because the product, 3,153,600,000, does not fit in a 32-bit int.
constexpr qint64 AnonKeyLifetimeSeconds = qint64(100) * 365 * 24 * 3600;

} // namespace

AccessTokens::AccessTokens(JwtCodec codec, ServerClock clock, qint64 lifetimeSeconds)
    : m_codec(std::move(codec))
    , m_clock(std::move(clock))
    , m_lifetimeSeconds(lifetimeSeconds)
{}

AccessTokens::Issued AccessTokens::issue(const QString &userId, const QString &email, const QString &sessionId) const
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    Issued issued;
    issued.expiresIn = m_lifetimeSeconds;
    issued.expiresAt = now + m_lifetimeSeconds;
    issued.token = m_codec.sign(QJsonObject{
        {QStringLiteral("iss"), Issuer},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("email"), email},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), issued.expiresAt},
    });
    return issued;
}

QString AccessTokens::anonKey(qint64 issuedAt) const
{
    return m_codec.sign(QJsonObject{
        {QStringLiteral("iss"), Issuer},
        {QStringLiteral("role"), QStringLiteral("anon")},
        {QStringLiteral("iat"), issuedAt},
        {QStringLiteral("exp"), issuedAt + AnonKeyLifetimeSeconds},
    });
}

AccessTokens::Check AccessTokens::check(const QString &token) const
{
    // Starts out as Invalid, so the early returns below need to set nothing.
    Check result;
    const std::optional<QJsonObject> claims = m_codec.verify(token);
    if (!claims)
        return result;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    const QString role = claims->value(QStringLiteral("role")).toString();
    if (!exp.isDouble() || role.isEmpty())
        return result;

    result.claims.userId = claims->value(QStringLiteral("sub")).toString();
    result.claims.role = role;
    result.claims.email = claims->value(QStringLiteral("email")).toString();
    result.claims.expiresAt = qint64(exp.toDouble());
    result.sessionId = claims->value(QStringLiteral("session_id")).toString();
    // The expiry second itself no longer counts: with exp 1000 a token is valid at 999 and expired
    // at 1000. The claims are filled in either way, so callers must look at the status first.
    result.status = result.claims.expiresAt <= m_clock().toSecsSinceEpoch() ? Status::Expired : Status::Valid;
    return result;
}

AccessTokenVerifier AccessTokens::verifier() const
{
    // Captures a copy of the whole object, so the function may outlive the AccessTokens it came
    // from.
    return [tokens = *this](const QString &token) -> std::optional<AccessClaims> {
        const Check checked = tokens.check(token);
        if (checked.status != Status::Valid)
            return std::nullopt;
        return checked.claims;
    };
}
