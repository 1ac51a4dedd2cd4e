#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Compact HS256 JSON Web Tokens: signs a claim set and checks a token's signature.
// Expiry is the caller's business (see AccessTokenIssuer).
class JwtCodec
{
public:
    explicit JwtCodec(QByteArray secret);

    QString sign(const QJsonObject &claims) const;
    // The claims of a well-formed HS256 token whose signature matches; nothing otherwise.
    std::optional<QJsonObject> verify(const QString &token) const;

private:
    QByteArray signature(const QByteArray &signingInput) const;

    QByteArray m_secret;
};
