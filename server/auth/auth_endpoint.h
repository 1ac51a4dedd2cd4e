#pragma once

#include "server/auth/access_tokens.h"
#include "server/auth/sign_in_throttle.h"
#include "server/auth/user_store.h"
#include "server/http/http_reply.h"
#include "server/server_clock.h"

#include <variant>

class Database;
struct IncomingRequest;
class QJsonObject;

// The sign-in endpoints under /auth/v1, answering as GoTrue does: `signup`,
// `token?grant_type=password`, `token?grant_type=refresh_token`, `logout`, `user` (GET) and
// `user` (PUT: password, e-mail, `data`).
// Errors carry GoTrue's body {"code": <status>, "error_code": "...", "msg": "..."}.
class AuthEndpoint
{
public:
    struct Options
    {
        bool requireEmailConfirmation = false;
        int signInAttemptLimit = 5;
        qint64 signInAttemptWindowSeconds = 900;
    };

    AuthEndpoint(Database &database, const AccessTokens &tokens, ServerClock clock, Options options);

    // `route` is the path below /auth/v1, e.g. "/token".
    HttpReply handle(const IncomingRequest &request, const QString &route);

private:
    HttpReply signUp(const QJsonObject &body);
    HttpReply signInWithPassword(const QJsonObject &body);
    HttpReply refreshSession(const QJsonObject &body);
    HttpReply logout(const IncomingRequest &request);
    HttpReply currentUser(const IncomingRequest &request);
    // PUT /user: a new password (ending the user's other sessions), e-mail or metadata.
    HttpReply updateUser(const IncomingRequest &request);

    struct SignedIn
    {
        QString sessionId;
        StoredUser user;
    };
    // The user and session of the request's bearer token, or GoTrue's refusal.
    std::variant<SignedIn, HttpReply> signedIn(const IncomingRequest &request);

    HttpReply sessionReply(const StoredUser &user, const QString &sessionId, const QString &refreshToken);
    QString nowText() const;

    Database &m_database;
    UserStore m_users;
    const AccessTokens &m_tokens;
    ServerClock m_clock;
    Options m_options;
    SignInThrottle m_throttle;
};
