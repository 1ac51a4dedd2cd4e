#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A signed-in user's tokens and the few facts about the user the program needs.
struct Session
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since 1970-01-01 UTC
    QString userId;
    QString email;

    // From GoTrue's token reply ({access_token, refresh_token, expires_in|expires_at, user}).
    // Nothing when the reply carries no session (a sign-up awaiting e-mail confirmation).
    static std::optional<Session> fromTokenReply(const QJsonObject &reply, qint64 nowSecs);

    // The stored form: the tokens and these fields only, to fit a credential store entry.
    QJsonObject toStored() const;
    static std::optional<Session> fromStored(const QJsonObject &stored);

    bool operator==(const Session &) const = default;
};

// The answer to a sign-up or sign-in: the user, and the session if one was opened.
struct AuthResponse
{
    QString userId;
    QString email;
    std::optional<Session> session;
};
