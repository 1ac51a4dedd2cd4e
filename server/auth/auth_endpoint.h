#pragma once

#include "server/auth/access_tokens.h"
#include "server/auth/password_worker.h"
#include "server/auth/sign_in_throttle.h"
#include "server/auth/user_store.h"
#include "server/http/http_reply.h"
#include "server/server_clock.h"

#include <QCoroTask>

#include <memory>
#include <variant>

#include "server/http/http_responder.h"
#include "server/http/incoming_request.h"

class Database;
class QJsonObject;

// The sign-in endpoints under /auth/v1, answering as GoTrue does: `signup`,
// `token?grant_type=password`, `token?grant_type=refresh_token`, `logout`, `user` (GET) and
// `user` (PUT: password, e-mail, `data`).
// Errors carry GoTrue's body {"code": <status>, "error_code": "...", "msg": "..."}.
//
// Passwords are hashed and checked on a PasswordWorker, so the server goes on answering other
// requests meanwhile. Each client address may start a limited number of password checks in a
// window, as GoTrue limits sign-ins per IP (429 beyond it), and one e-mail a limited number of
// failed ones.
class AuthEndpoint
{
public:
    struct Options
    {
        bool requireEmailConfirmation = false;
        int signInAttemptLimit = 5;
        qint64 signInAttemptWindowSeconds = 900;
        int addressAttemptLimit = 30;
        qint64 addressAttemptWindowSeconds = 300;
        int passwordQueueLimit = 8;
    };

    AuthEndpoint(Database &database, const AccessTokens &tokens, ServerClock clock, Options options);

    ~AuthEndpoint();

    // `route` is the path below /auth/v1, e.g. "/token". Answers through `responder`, at once
    // or when the password work is done.
    void handle(const IncomingRequest &request, const QString &route, const HttpResponder &responder);

private:
    QCoro::Task<> answer(IncomingRequest request, QString route, HttpResponder responder);
    QCoro::Task<HttpReply> dispatch(IncomingRequest request, QString route);
    QCoro::Task<HttpReply> signUp(QJsonObject body, QHostAddress peer);
    QCoro::Task<HttpReply> signInWithPassword(QJsonObject body, QHostAddress peer);
    HttpReply refreshSession(const QJsonObject &body);
    HttpReply logout(const IncomingRequest &request);
    HttpReply currentUser(const IncomingRequest &request);
    // PUT /user: a new password (ending the user's other sessions), e-mail or metadata.
    QCoro::Task<HttpReply> updateUser(IncomingRequest request);
    // Whether `peer` may start another password check now; counts it when it may.
    bool admitPasswordCheck(const QHostAddress &peer);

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
    SignInThrottle m_throttle; // failed sign-ins per e-mail
    SignInThrottle m_addressThrottle; // password checks per client address
    PasswordWorker m_passwords;
    // Expires with the endpoint; a coroutine that resumes after password work checks it first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
