/*
 * Answers the GoTrue-style account routes: sign-up, sign-in by password or refresh token, reading
 * and changing the user, and logout. handle starts the coroutine answer, which awaits dispatch and
 * sends its one reply. Handlers that take a password check the input, then the attempt limits,
 * then wait for m_passwords to hash or compare, and open a SqlTransaction only after the wait. The
 * endpoint may be destroyed during a wait, so resumed code tests a weak copy of m_alive before it
 * touches a member, and it reads again or guards whatever the wait may have made stale.
 */
#include "server/auth/auth_endpoint.h"

#include "server/http/json_body.h"
#include "server/server_log.h"
#include "server/storage/database.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic
// plane, such as most emoji, counts as two.
constexpr int MinimumPasswordLength = 6;

// The status goes out twice, as the HTTP status and as "code" in the body. The three standard
// fields are inserted last and so replace any of the same name in extra.
HttpReply authError(int status, const QString &errorCode, const QString &message, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("code"), status);
    extra.insert(QStringLiteral("error_code"), errorCode);
    extra.insert(QStringLiteral("msg"), message);
    return HttpReply::json(status, extra);
}

HttpReply weakPassword()
{
    return authError(422, QStringLiteral("weak_password"),
                     QStringLiteral("Password should be at least %1 characters.").arg(MinimumPasswordLength),
                     {{QStringLiteral("weak_password"),
                       QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
}

HttpReply badJson()
{
    return authError(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
}

// Gives nothing both for a body that does not parse and for valid JSON whose root is not an
// object, such as an array; callers answer either with badJson().
std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    const auto parsed = JsonBody::parse(body);
    const QJsonDocument *document = std::get_if<QJsonDocument>(&parsed);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

HttpReply tooManyAttempts()
{
    return authError(
        429, QStringLiteral("over_request_rate_limit"),
        QStringLiteral(
            "Request rate limit reached: too many sign-in attempts from this address. Please try again later."));
}

// Shares its status and error code with tooManyAttempts(), so only the message tells them apart:
// there the client has used up its attempts, here the queue of password work is full, whoever
// filled it.
HttpReply busy()
{
    return authError(429, QStringLiteral("over_request_rate_limit"),
                     QStringLiteral("Too many passwords are being checked right now. Please try again in a moment."));
}

// Whose sign-in attempts count together: one address, or one /64 of IPv6, which a single
// client usually holds whole. Every process on this machine reaches a loopback server from
// the same place, so loopback addresses are one client.
QString clientKey(const QHostAddress &peer)
{
    // Has to come before the conversions below, which would give the IPv4 and the IPv6 loopback
    // address two different keys.
    if (peer.isLoopback())
        return QStringLiteral("loopback");
    bool isIPv4 = false;
    // Also succeeds for an IPv4 address mapped into IPv6, so a client gets the same key whether it
    // arrives on an IPv4 or a dual-stack socket.
    const quint32 v4 = peer.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(v4).toString();
    Q_IPV6ADDR v6 = peer.toIPv6Address();
    // Clears the last 8 of the 16 bytes. Two addresses that differ only in their lower 64 bits
    // therefore end up with the same key.
    std::fill(std::begin(v6.c) + 8, std::end(v6.c), quint8(0));
    return QHostAddress(v6).toString() + QStringLiteral("/64");
}

HttpReply emailTaken()
{
    return authError(422, QStringLiteral("email_exists"),
                     QStringLiteral("A user with this email address has already been registered"));
}

HttpReply invalidCredentials()
{
    return authError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
}

// The HTML form rule for e-mail addresses, which GoTrue also applies.
bool isValidEmail(const QString &email)
{
    // Static, so the pattern is compiled once. Each part of the domain has at most 1 + 61 + 1 = 63
    // characters and neither starts nor ends with a hyphen. The dotted parts are optional, so a
    // domain without a dot passes.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
                       R"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"));
    return email.size() <= 255 && pattern.match(email).hasMatch();
}

// Look-ups, stored users and the throttle key all use this trimmed, lower-case form, so different
// spellings of an address mean one account. A missing email, or one that is not a string, comes
// out empty.
QString normalizedEmail(const QJsonObject &body)
{
    return body.value(QStringLiteral("email")).toString().trimmed().toLower();
}

// The user as clients see it; the password hash is left out. An empty text in StoredUser means
// "not set", and the matching key is then omitted instead of being sent empty.
QJsonObject userJson(const StoredUser &user)
{
    QJsonObject json{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), user.userMetadata},
        {QStringLiteral("identities"), QJsonArray()},
        {QStringLiteral("created_at"), user.createdAt},
        {QStringLiteral("updated_at"), user.updatedAt},
        {QStringLiteral("is_anonymous"), false},
    };
    if (!user.emailConfirmedAt.isEmpty()) {
        json.insert(QStringLiteral("email_confirmed_at"), user.emailConfirmedAt);
        json.insert(QStringLiteral("confirmed_at"), user.emailConfirmedAt);
    } else {
        // An unconfirmed user has no stored time for the confirmation request, so the creation
        // time stands in for it.
        json.insert(QStringLiteral("confirmation_sent_at"), user.createdAt);
    }
    if (!user.lastSignInAt.isEmpty())
        json.insert(QStringLiteral("last_sign_in_at"), user.lastSignInAt);
    if (!user.newEmail.isEmpty()) {
        json.insert(QStringLiteral("new_email"), user.newEmail);
        json.insert(QStringLiteral("email_change_sent_at"), user.emailChangeSentAt);
    }
    return json;
}

} // namespace

// The two throttles count different things: m_throttle counts failed sign-ins per email,
// m_addressThrottle counts admitted password checks per clientKey().
AuthEndpoint::AuthEndpoint(Database &database, const AccessTokens &tokens, ServerClock clock, Options options)
    : m_database(database)
    , m_users(database)
    , m_tokens(tokens)
    , m_clock(std::move(clock))
    , m_options(options)
    , m_throttle(options.signInAttemptLimit, options.signInAttemptWindowSeconds)
    , m_addressThrottle(options.addressAttemptLimit, options.addressAttemptWindowSeconds)
    , m_passwords(options.passwordQueueLimit)
{}

AuthEndpoint::~AuthEndpoint() = default;

// Called before password work is queued. It records the attempt at once, before the outcome is
// known, so successful checks and sign-ups count towards the address limit as well. A refused
// attempt is not recorded.
bool AuthEndpoint::admitPasswordCheck(const QHostAddress &peer)
{
    const QString key = clientKey(peer);
    const QDateTime now = m_clock();
    if (m_addressThrottle.isBlocked(key, now))
        return false;
    m_addressThrottle.recordFailure(key, now);
    return true;
}

// All stored times take this one form, UTC with milliseconds, so the texts sort in order of time.
QString AuthEndpoint::nowText() const
{
    return m_clock().toUTC().toString(Qt::ISODateWithMs);
}

// Returns when answer first suspends or finishes; nobody awaits its task. answer takes its
// parameters by value because the references passed here may be gone when it resumes.
void AuthEndpoint::handle(const IncomingRequest &request, const QString &route, const HttpResponder &responder)
{
    answer(request, route, responder);
}

QCoro::Task<> AuthEndpoint::answer(IncomingRequest request, QString route, HttpResponder responder)
{
    HttpReply reply;
    // With nobody awaiting the task, an exception that left answer would reach no one and the
    // client would get no reply. It is logged here and becomes a plain 500 without its details.
    try {
        reply = co_await dispatch(std::move(request), std::move(route));
    } catch (const std::exception &error) {
        qCWarning(lcServer, "pennyloft-server: a sign-in request failed: %s", error.what());
        reply = authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Internal server error"));
    }
    // Uses only the coroutine's own copies, so this line may still run after the endpoint is gone;
    // the reply is then the empty one that the handler returned.
    responder.send(reply);
}

QCoro::Task<HttpReply> AuthEndpoint::dispatch(IncomingRequest request, QString route)
{
    const QByteArray method = request.method;
    if (route == QStringLiteral("/user") && method == "GET")
        co_return currentUser(request);
    if (route == QStringLiteral("/user") && method == "PUT")
        co_return co_await updateUser(std::move(request));
    if (route == QStringLiteral("/logout") && method == "POST")
        co_return logout(request);

    // Only these two routes answer a wrong method with 405. /user and /logout were matched
    // together with their method above, so a DELETE of /user falls through to the 404, while a GET
    // of /token gets the 405.
    const bool isSignUp = route == QStringLiteral("/signup");
    const bool isToken = route == QStringLiteral("/token");
    if (!isSignUp && !isToken)
        co_return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    if (method != "POST")
        co_return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));

    const std::optional<QJsonObject> body = jsonObject(request.body);
    if (!body)
        co_return badJson();
    if (isSignUp)
        co_return co_await signUp(*body, request.peer);
    // The grant type comes from the query string, while the credentials come from the body.
    const QString grantType = request.queryItem(QStringLiteral("grant_type"));
    if (grantType == QStringLiteral("password"))
        co_return co_await signInWithPassword(*body, request.peer);
    if (grantType == QStringLiteral("refresh_token"))
        co_return refreshSession(*body);
    co_return authError(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

// The shared end of sign-up, sign-in and refresh, called after their commit. The session id goes
// into the access token, which is how signedIn and logout later find the session.
HttpReply AuthEndpoint::sessionReply(const StoredUser &user, const QString &sessionId, const QString &refreshToken)
{
    const AccessTokens::Issued access = m_tokens.issue(user.id, user.email, sessionId);
    return HttpReply::json(200,
                           QJsonObject{
                               {QStringLiteral("access_token"), access.token},
                               {QStringLiteral("token_type"), QStringLiteral("bearer")},
                               {QStringLiteral("expires_in"), access.expiresIn},
                               {QStringLiteral("expires_at"), access.expiresAt},
                               {QStringLiteral("refresh_token"), refreshToken},
                               {QStringLiteral("user"), userJson(user)},
                           });
}

QCoro::Task<HttpReply> AuthEndpoint::signUp(QJsonObject body, QHostAddress peer)
{
    const QString email = normalizedEmail(body);
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        co_return authError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("To signup, please provide your email"));
    if (!isValidEmail(email))
        co_return authError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("Unable to validate email address: invalid format"));
    if (password.isEmpty())
        co_return authError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("Signup requires a valid password"));
    if (password.size() < MinimumPasswordLength)
        co_return weakPassword();
    // Absent and null both pass and become an empty object in data.toObject() below. updateUser is
    // stricter and refuses null.
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        co_return authError(400, QStringLiteral("validation_failed"), QStringLiteral("data must be a JSON object"));
    // Spares the hashing for an address that is already taken. It cannot settle the matter, since
    // another sign-up may store the same address during the wait; the result of insert below
    // decides.
    if (m_users.findByEmail(email))
        co_return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (!admitPasswordCheck(peer))
        co_return tooManyAttempts();
    const std::optional<QFuture<QByteArray>> hashing = m_passwords.hash(password);
    if (!hashing)
        co_return busy();

    // Must be copied before the wait: afterwards m_alive itself may no longer exist. The copy
    // lives in the coroutine and expires with the endpoint.
    const std::weak_ptr<bool> alive = m_alive;
    QFuture<QByteArray> hashed = *hashing;
    const QByteArray passwordHash = co_await hashed;
    if (alive.expired())
        co_return HttpReply{};

    const QString now = nowText();
    // The values are positional and must follow the order of StoredUser's fields. When
    // confirmation is required the confirmation time stays empty, which userJson and
    // signInWithPassword read as not confirmed.
    StoredUser user{QUuid::createUuid().toString(QUuid::WithoutBraces),
                    email,
                    passwordHash,
                    m_options.requireEmailConfirmation ? QString() : now,
                    now,
                    now,
                    QString(),
                    data.toObject(),
                    {},
                    {}};
    // Opened after the wait, and nothing is awaited before the commit, so no other request on this
    // thread can run inside it. User, session and refresh token are committed together.
    SqlTransaction transaction(m_database);
    if (!m_users.insert(user))
        co_return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (m_options.requireEmailConfirmation) {
        transaction.commit();
        co_return HttpReply::json(200, userJson(user)); // no session until the address is confirmed
    }
    // The reply is made from this copy and not from a fresh read, so it needs the sign-in time as
    // well.
    user.lastSignInAt = now;
    m_users.recordSignIn(user.id, now);
    const QString sessionId = m_users.createSession(user.id, now);
    const QString refreshToken = m_users.issueRefreshToken(sessionId, user.id, now);
    transaction.commit();
    co_return sessionReply(user, sessionId, refreshToken);
}

QCoro::Task<HttpReply> AuthEndpoint::signInWithPassword(QJsonObject body, QHostAddress peer)
{
    const QString email = normalizedEmail(body);
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.isEmpty())
        co_return authError(400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));

    // Comes before admitPasswordCheck, so an attempt on a blocked email does not use up the
    // address's allowance.
    if (m_throttle.isBlocked(email, m_clock())) {
        co_return authError(429, QStringLiteral("over_request_rate_limit"),
                            QStringLiteral("Too many failed sign-in attempts for this email. Please try again later."));
    }
    if (!admitPasswordCheck(peer))
        co_return tooManyAttempts();
    // An unknown email is not refused here. It goes through the same queue with an empty hash and
    // ends in the same reply as a wrong password, so the answer does not tell whether the account
    // exists.
    const std::optional<StoredUser> found = m_users.findByEmail(email);
    const std::optional<QFuture<bool>> checking =
        m_passwords.verify(found ? found->passwordHash : QByteArray(), password);
    if (!checking)
        co_return busy();

    const std::weak_ptr<bool> alive = m_alive;
    QFuture<bool> checked = *checking;
    const bool matches = co_await checked;
    if (alive.expired())
        co_return HttpReply{};
    // The user as it is now: it may have changed, or gone, while the password was checked.
    std::optional<StoredUser> user = found ? m_users.findById(found->id) : std::nullopt;
    // A user deleted during the wait is treated like a wrong password, and counts as a failure for
    // this email.
    if (!matches || !user) {
        m_throttle.recordFailure(email, m_clock());
        co_return invalidCredentials();
    }
    // Clears the count for the email only; the attempt stays on the address's count. This precedes
    // the confirmation check, so the right password clears it for an unconfirmed user too, and
    // only someone who knows the password learns that the email is unconfirmed.
    m_throttle.reset(email);
    if (user->emailConfirmedAt.isEmpty())
        co_return authError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));

    const QString nowString = nowText();
    SqlTransaction transaction(m_database);
    m_users.recordSignIn(user->id, nowString);
    user->lastSignInAt = nowString;
    const QString sessionId = m_users.createSession(user->id, nowString);
    const QString refreshToken = m_users.issueRefreshToken(sessionId, user->id, nowString);
    transaction.commit();
    co_return sessionReply(*user, sessionId, refreshToken);
}

// Each refresh token works once. Token A is exchanged for B and marked as used; if A is presented
// again, the session ends, and whoever holds B has to sign in again. The method never waits, so
// look-up, marking and issue run in one piece within one transaction.
HttpReply AuthEndpoint::refreshSession(const QJsonObject &body)
{
    const QString token = body.value(QStringLiteral("refresh_token")).toString();
    const HttpReply notFound = authError(400, QStringLiteral("refresh_token_not_found"),
                                         QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    if (token.isEmpty())
        return notFound;

    SqlTransaction transaction(m_database);
    const std::optional<StoredRefreshToken> stored = m_users.findRefreshToken(token);
    if (!stored)
        return notFound;
    if (stored->used) {
        // A rotated token coming back means it leaked or was copied: end the whole session.
        m_users.endSession(stored->sessionId);
        // The request is refused, yet this commit is needed: without it the end of the session
        // would not be kept.
        transaction.commit();
        return authError(400, QStringLiteral("refresh_token_already_used"),
                         QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    const std::optional<StoredUser> user = m_users.findById(stored->userId);
    if (!user)
        return notFound;

    m_users.markRefreshTokenUsed(token);
    const QString next = m_users.issueRefreshToken(stored->sessionId, user->id, nowText());
    transaction.commit();
    return sessionReply(*user, stored->sessionId, next);
}

HttpReply AuthEndpoint::logout(const IncomingRequest &request)
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return authError(401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a Bearer token"));
    const AccessTokens::Check checked = m_tokens.check(token);
    if (checked.status != AccessTokens::Status::Valid || checked.claims.role != QStringLiteral("authenticated"))
        return authError(403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: unable to parse or verify signature"));

    // "global" ends all of the user's sessions and "others" all but the one in the token. Anything
    // else, including a missing scope, ends just the token's own session.
    const QString scope = request.queryItem(QStringLiteral("scope"));
    SqlTransaction transaction(m_database);
    if (scope == QStringLiteral("global"))
        m_users.endSessionsOfUser(checked.claims.userId);
    else if (scope == QStringLiteral("others"))
        m_users.endSessionsOfUser(checked.claims.userId, checked.sessionId);
    else
        m_users.endSession(checked.sessionId);
    transaction.commit();
    return HttpReply::empty(204);
}

// Yields the session and user behind a request, or the reply that refuses it. A valid token is not
// enough: the session must still be stored, so a logout takes effect here before the access token
// expires.
std::variant<AuthEndpoint::SignedIn, HttpReply> AuthEndpoint::signedIn(const IncomingRequest &request)
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return authError(401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a Bearer token"));
    const AccessTokens::Check checked = m_tokens.check(token);
    if (checked.status == AccessTokens::Status::Expired)
        return authError(
            403, QStringLiteral("bad_jwt"),
            QStringLiteral(
                "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"));
    // The role test turns away the publishable key, which verifies correctly but carries the role
    // "anon" and names no user.
    if (checked.status != AccessTokens::Status::Valid || checked.claims.role != QStringLiteral("authenticated"))
        return authError(403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: unable to parse or verify signature"));
    if (!m_users.sessionExists(checked.sessionId))
        return authError(403, QStringLiteral("session_not_found"),
                         QStringLiteral("Session from session_id claim in JWT does not exist"));
    std::optional<StoredUser> user = m_users.findById(checked.claims.userId);
    if (!user)
        return authError(403, QStringLiteral("user_not_found"),
                         QStringLiteral("User from sub claim in JWT does not exist"));
    return SignedIn{checked.sessionId, std::move(*user)};
}

HttpReply AuthEndpoint::currentUser(const IncomingRequest &request)
{
    auto found = signedIn(request);
    if (auto *refusal = std::get_if<HttpReply>(&found))
        return *refusal;
    return HttpReply::json(200, userJson(std::get<SignedIn>(found).user));
}

// Takes the request by value because its peer and its token are needed again after the first
// suspension. Nothing is stored until all checks have passed, so a refused request changes
// nothing, not even in part.
QCoro::Task<HttpReply> AuthEndpoint::updateUser(IncomingRequest request)
{
    auto found = signedIn(request);
    if (auto *refusal = std::get_if<HttpReply>(&found))
        co_return *refusal;
    const std::optional<QJsonObject> body = jsonObject(request.body);
    if (!body)
        co_return badJson();
    if (body->contains(QStringLiteral("phone")))
        co_return authError(422, QStringLiteral("phone_provider_disabled"),
                            QStringLiteral("Phone logins are disabled on this server"));
    const QJsonValue data = body->value(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isObject())
        co_return authError(400, QStringLiteral("validation_failed"), QStringLiteral("data must be a JSON object"));
    // Normalizing gives an empty text both for a missing email and for an empty one. This flag
    // separates them: the first leaves the address alone, the second is refused as invalid.
    const bool emailGiven = body->contains(QStringLiteral("email"));
    const QString email = normalizedEmail(*body);
    if (emailGiven && !isValidEmail(email))
        co_return authError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("Unable to validate email address: invalid format"));

    // Stays without a value when no password was sent; that later decides whether the hash is
    // replaced and the other sessions end.
    std::optional<QByteArray> newPasswordHash;
    if (body->contains(QStringLiteral("password"))) {
        const QString password = body->value(QStringLiteral("password")).toString();
        if (password.size() < MinimumPasswordLength)
            co_return weakPassword();
        // Counts one attempt, although a change of password takes two rounds in the queue, first
        // the comparison and then the hash. Either round can find the queue full and end in
        // busy().
        if (!admitPasswordCheck(request.peer))
            co_return tooManyAttempts();
        const std::optional<QFuture<bool>> comparing =
            m_passwords.verify(std::get<SignedIn>(found).user.passwordHash, password);
        if (!comparing)
            co_return busy();
        const std::weak_ptr<bool> alive = m_alive;
        QFuture<bool> compared = *comparing;
        const bool same = co_await compared;
        if (alive.expired())
            co_return HttpReply{};
        if (same)
            co_return authError(422, QStringLiteral("same_password"),
                                QStringLiteral("New password should be different from the old password."));
        const std::optional<QFuture<QByteArray>> hashing = m_passwords.hash(password);
        if (!hashing)
            co_return busy();
        QFuture<QByteArray> hashed = *hashing;
        newPasswordHash = co_await hashed;
        if (alive.expired())
            co_return HttpReply{};
        // The session and the user as they are now, after the wait.
        found = signedIn(request);
        // The session may have ended or the token expired during the two waits, and then the
        // change is refused. Using the earlier copy of the user would write old values over
        // whatever another request saved in the meantime.
        if (auto *refusal = std::get_if<HttpReply>(&found))
            co_return *refusal;
    }

    const QString sessionId = std::get<SignedIn>(found).sessionId;
    StoredUser user = std::get<SignedIn>(found).user;
    // Keys given are set; a key given as null is removed, as GoTrue merges user metadata.
    const QJsonObject changes = data.toObject();
    // Merges the top level only; a nested object is replaced whole. With a = 1 and b = 2 stored,
    // sending b = null and c = 3 leaves a = 1 and c = 3.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            user.userMetadata.remove(it.key());
        else
            user.userMetadata.insert(it.key(), it.value());
    }
    const QString now = nowText();
    if (emailGiven && email != user.email) {
        const std::optional<StoredUser> holder = m_users.findByEmail(email);
        if (holder && holder->id != user.id)
            co_return emailTaken();
        // With confirmations on, the new address waits for its confirmation (which this server,
        // sending no mail, leaves to an administrator); otherwise it applies at once.
        if (m_options.requireEmailConfirmation) {
            // user.email is untouched, so the old address goes on working for sign-in, and
            // userJson reports the new one beside it.
            user.newEmail = email;
            user.emailChangeSentAt = now;
        } else {
            user.email = email;
        }
    }
    if (newPasswordHash)
        user.passwordHash = *newPasswordHash;

    user.updatedAt = now;
    // Saving the user and ending the other sessions belong together: committed separately, a
    // failure in between could leave a new password with the old sessions still open.
    SqlTransaction transaction(m_database);
    // The unique address has the last word here too: a save that is turned down is answered like
    // the conflict found by the look-up above.
    if (!m_users.save(user))
        co_return emailTaken();
    // A new password ends every other session, as GoTrue does; this one goes on.
    if (newPasswordHash)
        m_users.endSessionsOfUser(user.id, sessionId);
    transaction.commit();
    co_return HttpReply::json(200, userJson(user));
}
