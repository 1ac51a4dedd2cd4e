#pragma once

#include "core/backend/http_request.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>

// The one connection to the backend that the REST, sign-in and realtime parts share: base
// address, publishable key, and the bearer token of the current session (the publishable key
// when signed out). Every request carries `apikey` and `Authorization: Bearer …`.
class Transport : public QObject
{
    Q_OBJECT
public:
    Transport(QUrl baseUrl, QString publishableKey, QObject *parent = nullptr);

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &publishableKey() const { return m_publishableKey; }

    // The token sent as bearer: the session's access token, or the publishable key.
    QString bearerToken() const;
    void setAccessToken(QString token);

    // Any request is given up after this long without data from the server.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    QUrl url(const HttpRequest &request) const;
    QUrl realtimeUrl() const; // ws(s)://…/realtime/v1/websocket?apikey=…&vsn=1.0.0

    // Sends the request and returns the reply of a 2xx status. Throws AppError: backend with
    // the backend's own text for any other status, connection when the exchange broke off or
    // the server fell silent, timeout when the request's own limit passed.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Like send(), but returns the reply of any HTTP status; throws only when no reply came.
    QCoro::Task<HttpResponse> exchange(HttpRequest request);

Q_SIGNALS:
    // A request that carried the session's access token was answered 401: the backend no
    // longer accepts that token (it expired early, or its user is gone).
    void accessTokenRejected(const QString &token);

private:
    QNetworkAccessManager m_network;
    QUrl m_baseUrl;
    QString m_publishableKey;
    QString m_accessToken;
    std::chrono::milliseconds m_idleTimeout{30000};
};
