#include "core/backend/auth/auth_client.h"

#include "core/async/signal_wait.h"
#include "core/backend/network_error.h"
#include "core/backend/rest/json_body.h"
#include "core/backend/transport.h"
#include "core/logging/log_categories.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QtGlobal>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

HttpRequest authRequest(QString path, QList<std::pair<QString, QString>> query, QJsonObject body,
                        QString publishableKey)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QLatin1String("/auth/v1/") + path;
    request.query = std::move(query);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // These calls act on the credentials in the body, never on a possibly expired session token.
    request.bearer = std::move(publishableKey);
    return request;
}

// Retries of a renewal that could not reach the backend: 5 s, 10 s, 20 s, … up to 5 minutes.
std::chrono::milliseconds retryDelay(int failures)
{
    return std::min<std::chrono::milliseconds>(5s * (1 << std::min(failures, 6)), 5min);
}

} // namespace

AuthClient::AuthClient(Transport *transport, CredentialStore *credentials, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_store(credentials)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshInBackground(); });
    connect(m_transport, &Transport::accessTokenRejected, this, &AuthClient::onAccessTokenRejected,
            Qt::QueuedConnection);
}

std::chrono::milliseconds AuthClient::refreshDelay(qint64 expiresAt, qint64 nowMsecs)
{
    const std::chrono::milliseconds remaining{expiresAt * 1000 - nowMsecs};
    if (remaining <= 0ms)
        return 0ms;
    return remaining - std::min<std::chrono::milliseconds>(60s, remaining / 2);
}

QCoro::Task<> AuthClient::restoreSession()
{
    QPointer self(this);
    std::optional<Session> stored = co_await m_store.load();
    if (!self)
        co_return;
    m_session = stored;
    ++m_sessionGeneration;
    m_transport->setAccessToken(stored ? stored->accessToken : QString());
    Q_EMIT authStateChanged(AuthEvent::InitialSession);
    if (stored)
        scheduleRefresh(refreshDelay(stored->expiresAt, QDateTime::currentMSecsSinceEpoch()));
}

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password)
{
    return openSession(authRequest(QStringLiteral("signup"), {},
                                   {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
                                   m_transport->publishableKey()));
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    return openSession(authRequest(
        QStringLiteral("token"), {{QStringLiteral("grant_type"), QStringLiteral("password")}},
        {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, m_transport->publishableKey()));
}

QCoro::Task<AuthResponse> AuthClient::openSession(HttpRequest request)
{
    const HttpResponse response = co_await m_transport->send(std::move(request));
    const QJsonObject reply = jsonBody(response.body).toObject();
    AuthResponse answer;
    answer.session = Session::fromTokenReply(reply, nowSecs());
    // A session reply nests the user; a sign-up awaiting confirmation is the user itself.
    const QJsonObject user =
        reply.contains(QLatin1String("user")) ? reply.value(QLatin1String("user")).toObject() : reply;
    answer.userId = user.value(QLatin1String("id")).toString();
    answer.email = user.value(QLatin1String("email")).toString();
    if (answer.userId.isEmpty())
        throw AppError::format(QStringLiteral("The sign-in service's reply names no user"));
    if (answer.session)
        applySession(answer.session, AuthEvent::SignedIn);
    co_return answer;
}

QCoro::Task<> AuthClient::signOut()
{
    QPointer self(this);
    if (m_session) {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/auth/v1/logout");
        request.bearer = m_session->accessToken;
        // Signing out ends the session here whatever the backend says; do not keep the user
        // waiting on a backend that does not answer.
        request.timeout = 5s;
        try {
            co_await m_transport->send(std::move(request));
        } catch (const AppError &error) {
            qCWarning(lcBackend, "Signing out on the backend failed: %s", qUtf8Printable(error.message()));
        }
        if (!self)
            co_return;
    }
    applySession(std::nullopt, AuthEvent::SignedOut);
}

QCoro::Task<Session> AuthClient::refreshSession()
{
    QPointer self(this);
    if (m_refreshing) {
        SignalWait settled(this, &AuthClient::refreshSettled);
        co_await settled;
    } else {
        co_await runRefresh();
    }
    if (self && m_lastRefreshError)
        std::rethrow_exception(m_lastRefreshError);
    if (!self || !m_session)
        throw AppError::invalidArgument(QStringLiteral("Not signed in"));
    // A copy made here: QCoro moves from any non-const lvalue given to co_return, which would
    // empty the current session.
    co_return Session(*m_session);
}

QCoro::Task<> AuthClient::runRefresh()
{
    if (!m_session) {
        m_lastRefreshError = std::make_exception_ptr(AppError::invalidArgument(QStringLiteral("Not signed in")));
        co_return;
    }
    QPointer self(this);
    m_refreshing = true;
    m_refreshTimer.stop();
    m_lastRefreshError = nullptr;
    const quint64 generation = m_sessionGeneration;

    std::optional<Session> renewed;
    bool rejected = false;
    HttpRequest request =
        authRequest(QStringLiteral("token"), {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}},
                    {{QStringLiteral("refresh_token"), m_session->refreshToken}}, m_transport->publishableKey());
    try {
        const HttpResponse response = co_await m_transport->exchange(std::move(request));
        if (response.status >= 200 && response.status < 300) {
            renewed = Session::fromTokenReply(jsonBody(response.body).toObject(), nowSecs());
            if (!renewed)
                throw AppError::format(QStringLiteral("The sign-in service's reply holds no session"));
        } else {
            // A refresh token that is unknown, revoked or already used answers 4xx: the session
            // is over. A 5xx is the service's own trouble and is tried again later.
            rejected = response.status < 500;
            throw AppError::backend(backendErrorMessage(response.body, response.status));
        }
    } catch (const AppError &) {
        m_lastRefreshError = std::current_exception();
    }
    if (!self)
        co_return;

    if (generation == m_sessionGeneration) {
        if (renewed) {
            m_failedRefreshes = 0;
            applySession(renewed, AuthEvent::TokenRefreshed);
        } else if (rejected) {
            qCWarning(lcBackend, "The sign-in session could not be renewed and has ended");
            applySession(std::nullopt, AuthEvent::SignedOut);
        } else {
            qCWarning(lcBackend, "The sign-in session could not be renewed now; trying again later");
            scheduleRefresh(retryDelay(m_failedRefreshes++));
        }
    }
    if (!self)
        co_return;
    m_refreshing = false;
    Q_EMIT refreshSettled();
}

QCoro::Task<> AuthClient::refreshInBackground()
{
    if (!m_refreshing)
        co_await runRefresh();
}

void AuthClient::onAccessTokenRejected(const QString &token)
{
    if (!m_session || token != m_session->accessToken)
        return; // signed out meanwhile, or a token already replaced
    if (token == m_renewedAfterRejection) {
        qCWarning(lcBackend, "The backend rejects the renewed sign-in session; it has ended");
        applySession(std::nullopt, AuthEvent::SignedOut);
        return;
    }
    renewRejectedSession();
}

void AuthClient::onChangeStreamRefused(const QString &token)
{
    if (!m_session || token != m_session->accessToken || m_renewedForStreams)
        return;
    m_renewedForStreams = true;
    renewRejectedSession();
}

QCoro::Task<> AuthClient::renewRejectedSession()
{
    QPointer self(this);
    try {
        const Session renewed = co_await refreshSession();
        if (self)
            m_renewedAfterRejection = renewed.accessToken;
    } catch (const AppError &) {
        // A refused renewal has ended the session already; one that could not reach the
        // backend is tried again later.
    }
}

void AuthClient::applySession(std::optional<Session> session, AuthEvent event)
{
    m_session = std::move(session);
    ++m_sessionGeneration;
    if (event != AuthEvent::TokenRefreshed)
        m_renewedForStreams = false;
    m_transport->setAccessToken(m_session ? m_session->accessToken : QString());
    if (m_session)
        scheduleRefresh(refreshDelay(m_session->expiresAt, QDateTime::currentMSecsSinceEpoch()));
    else
        m_refreshTimer.stop();
    m_keepPending = true;
    if (!m_keeping)
        keepSessions();
    Q_EMIT authStateChanged(event);
}

QCoro::Task<> AuthClient::keepSessions()
{
    // One write at a time, always of the session current when it starts, so the store ends
    // up with the newest session even when writes finish slowly.
    QPointer self(this);
    m_keeping = true;
    while (m_keepPending) {
        m_keepPending = false;
        const std::optional<Session> session = m_session;
        bool kept = true;
        if (session)
            kept = co_await m_store.save(*session);
        else
            co_await m_store.clear();
        if (!self)
            co_return;
        if (!kept && !m_notKeptReported) {
            m_notKeptReported = true;
            Q_EMIT sessionNotKept();
        }
    }
    m_keeping = false;
}

void AuthClient::scheduleRefresh(std::chrono::milliseconds delay)
{
    m_refreshTimer.start(std::min<std::chrono::milliseconds>(delay, std::chrono::hours(24 * 20)));
}
