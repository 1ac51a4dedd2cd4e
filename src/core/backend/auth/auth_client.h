#pragma once

#include "core/backend/auth/auth_event.h"
#include "core/backend/auth/session.h"
#include "core/backend/auth/session_store.h"
#include "core/backend/http_request.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>

class CredentialStore;
class Transport;

// E-mail-and-password sign-in over GoTrue (/auth/v1). Holds the current session, keeps it in
// the credential store, hands its access token to the transport, and renews the token on a
// timer before it expires, one renewal at a time. Every change is announced once through
// authStateChanged().
//
// A token the backend rejects (401) is renewed once; when the renewal is refused, or the renewed
// token is rejected as well, the session is over and the client signs out, so that the user
// is asked to sign in rather than shown an empty ledger.
//
// The credential store is written in the background, newest session last: a keyring that is
// locked or asks for a password must not hold up signing in. A store that cannot keep the
// session is reported once through sessionNotKept().
class AuthClient : public QObject
{
    Q_OBJECT
public:
    AuthClient(Transport *transport, CredentialStore *credentials, QObject *parent = nullptr);

    // Makes the stored session current without touching the network (InitialSession), then
    // checks and renews it in the background. A session that cannot be read leaves the client
    // signed out, with a warning in the log.
    QCoro::Task<> restoreSession();

    // With e-mail confirmation switched on, sign-up answers with the user and no session.
    QCoro::Task<AuthResponse> signUp(QString email, QString password);
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Ends the session on this device even when the backend cannot be told.
    QCoro::Task<> signOut();
    // Renews the access token now, or waits for the renewal already under way.
    QCoro::Task<Session> refreshSession();

    std::optional<Session> currentSession() const { return m_session; }
    QString currentUserId() const { return m_session ? m_session->userId : QString(); }

    // How long to wait before renewing a token that expires at expiresAt (seconds since 1970)
    // at nowMsecs (milliseconds since 1970): until a minute before, or half of what is left
    // when less than two minutes remain; at once when expired.
    static std::chrono::milliseconds refreshDelay(qint64 expiresAt, qint64 nowMsecs);

    // A change stream refused a join that carried this access token. The refusal does not
    // say whether the token is at fault, so the session is renewed once per sign-in: a
    // refused renewal (the backend no longer knows the user) ends the session as a 401 does,
    // a granted one hands the streams a fresh token. Further refusals are the streams' own.
    void onChangeStreamRefused(const QString &token);

Q_SIGNALS:
    void authStateChanged(AuthEvent event);
    // A renewal finished, successfully or not.
    void refreshSettled();
    // The credential store could not keep the session, so it will not survive a restart.
    // Emitted at most once in the client's life.
    void sessionNotKept();

private:
    QCoro::Task<AuthResponse> openSession(HttpRequest request);
    void applySession(std::optional<Session> session, AuthEvent event);
    QCoro::Task<> keepSessions();
    QCoro::Task<> runRefresh();
    QCoro::Task<> refreshInBackground();
    void onAccessTokenRejected(const QString &token);
    QCoro::Task<> renewRejectedSession();
    void scheduleRefresh(std::chrono::milliseconds delay);

    Transport *m_transport;
    SessionStore m_store;
    std::optional<Session> m_session;
    bool m_renewedForStreams = false; // since the last sign-in or sign-out
    quint64 m_sessionGeneration = 0; // bumped by every change, so a late renewal cannot undo one
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    std::exception_ptr m_lastRefreshError;
    int m_failedRefreshes = 0;
    QString m_renewedAfterRejection; // the access token a rejection led to; rejected again, the session ends
    bool m_keepPending = false; // the current session differs from what the store was last given
    bool m_keeping = false; // keepSessions() is running
    bool m_notKeptReported = false;
};
