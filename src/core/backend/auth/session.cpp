#include "core/backend/auth/session.h"

std::optional<Session> Session::fromTokenReply(const QJsonObject &reply, qint64 nowSecs)
{
    Session session;
    session.accessToken = reply.value(QLatin1String("access_token")).toString();
    session.refreshToken = reply.value(QLatin1String("refresh_token")).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    const qint64 expiresIn = reply.value(QLatin1String("expires_in")).toInteger();
    session.expiresAt = reply.contains(QLatin1String("expires_at"))
        ? reply.value(QLatin1String("expires_at")).toInteger()
        : nowSecs + expiresIn;
    const QJsonObject user = reply.value(QLatin1String("user")).toObject();
    session.userId = user.value(QLatin1String("id")).toString();
    session.email = user.value(QLatin1String("email")).toString();
    if (session.userId.isEmpty())
        return std::nullopt;
    return session;
}

QJsonObject Session::toStored() const
{
    return {
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("email"), email},
    };
}

std::optional<Session> Session::fromStored(const QJsonObject &stored)
{
    Session session;
    session.accessToken = stored.value(QLatin1String("access_token")).toString();
    session.refreshToken = stored.value(QLatin1String("refresh_token")).toString();
    session.expiresAt = stored.value(QLatin1String("expires_at")).toInteger();
    session.userId = stored.value(QLatin1String("user_id")).toString();
    session.email = stored.value(QLatin1String("email")).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || session.userId.isEmpty() ||
        session.expiresAt <= 0)
        return std::nullopt;
    return session;
}
