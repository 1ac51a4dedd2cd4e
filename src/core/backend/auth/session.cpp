#include "core/backend/auth/session.h"

using namespace Qt::StringLiterals;

std::optional<Session> Session::fromTokenReply(const QJsonObject &reply, qint64 nowSecs)
{
    Session session;
    session.accessToken = reply.value("access_token"_L1).toString();
    session.refreshToken = reply.value("refresh_token"_L1).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    const qint64 expiresIn = reply.value("expires_in"_L1).toInteger();
    session.expiresAt = reply.contains("expires_at"_L1) ? reply.value("expires_at"_L1).toInteger()
                                                        : nowSecs + expiresIn;
    const QJsonObject user = reply.value("user"_L1).toObject();
    session.userId = user.value("id"_L1).toString();
    session.email = user.value("email"_L1).toString();
    if (session.userId.isEmpty())
        return std::nullopt;
    return session;
}

QJsonObject Session::toStored() const
{
    return {
        {u"access_token"_s, accessToken},
        {u"refresh_token"_s, refreshToken},
        {u"expires_at"_s, expiresAt},
        {u"user_id"_s, userId},
        {u"email"_s, email},
    };
}

std::optional<Session> Session::fromStored(const QJsonObject &stored)
{
    Session session;
    session.accessToken = stored.value("access_token"_L1).toString();
    session.refreshToken = stored.value("refresh_token"_L1).toString();
    session.expiresAt = stored.value("expires_at"_L1).toInteger();
    session.userId = stored.value("user_id"_L1).toString();
    session.email = stored.value("email"_L1).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || session.userId.isEmpty()
        || session.expiresAt <= 0)
        return std::nullopt;
    return session;
}
