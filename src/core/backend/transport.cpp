#include "core/backend/transport.h"

#include "core/backend/network_error.h"
#include "core/records/parsed_rows.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

Transport::Transport(QUrl baseUrl, QString publishableKey, QObject *parent)
    : QObject(parent)
    , m_network(this)
    , m_baseUrl(std::move(baseUrl))
    , m_publishableKey(std::move(publishableKey))
{}

QString Transport::bearerToken() const
{
    return m_accessToken.isEmpty() ? m_publishableKey : m_accessToken;
}

void Transport::setAccessToken(QString token)
{
    m_accessToken = std::move(token);
}

QUrl Transport::url(const HttpRequest &request) const
{
    QUrl url = m_baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    if (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + request.path, QUrl::TolerantMode);

    // Every key and value is percent-encoded in full, so '&', '=', '+' and '#' inside a filter
    // value stay part of that value on every server.
    QStringList items;
    for (const auto &[key, value] : request.query) {
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    url.setQuery(items.isEmpty() ? QString() : items.join(u'&'), QUrl::StrictMode);
    return url;
}

QUrl Transport::realtimeUrl() const
{
    QUrl url = m_baseUrl;
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString basePath = url.path(QUrl::FullyEncoded);
    if (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + QLatin1String("/realtime/v1/websocket"), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(m_publishableKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

QCoro::Task<HttpResponse> Transport::send(HttpRequest request)
{
    HttpResponse response = co_await exchange(std::move(request));
    if (response.status < 200 || response.status >= 300)
        throw AppError::backend(backendErrorMessage(response.body, response.status));
    co_return response;
}

QCoro::Task<HttpResponse> Transport::exchange(HttpRequest request)
{
    QNetworkRequest networkRequest(url(request));
    networkRequest.setRawHeader("apikey", m_publishableKey.toUtf8());
    // The session's token, unless the request brings its own bearer.
    const QString sessionToken = request.bearer ? QString() : m_accessToken;
    networkRequest.setRawHeader("Authorization", "Bearer " + request.bearer.value_or(bearerToken()).toUtf8());
    if (!request.body.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Without a limit of its own, a request may take as long as data keeps coming, so a large
    // read on a slow line is not cut off; only a silent peer is.
    networkRequest.setTransferTimeout(int(m_idleTimeout.count()));

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(networkRequest, request.method, request.body),
        [](QNetworkReply *r) { r->deleteLater(); });

    // A request's own limit covers the whole exchange. Our own timer rather than the transfer
    // timeout: it marks the abort as ours, so an exceeded limit is told apart from a cancel.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    if (request.timeout)
        limit.start(*request.timeout);

    co_await reply.get();
    limit.stop();

    if (timedOut) {
        throw AppError::timeout(QStringLiteral("The backend did not answer within %1 seconds")
                                    .arg(double(request.timeout->count()) / 1000.0));
    }
    // Errors below 200 are socket and proxy failures; ProtocolFailure is a garbled exchange.
    // Both can follow a status line, so they are checked before the status.
    const auto error = reply->error();
    if ((error != QNetworkReply::NoError && error < 200) || error == QNetworkReply::ProtocolFailure)
        throw connectionFailure(error, reply->errorString());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw connectionFailure(error, reply->errorString());
    if (status.toInt() == 401 && !sessionToken.isEmpty())
        Q_EMIT accessTokenRejected(sessionToken);
    // Room is left past the end so that a long list of rows is parsed where it is
    // (parsed_rows.h) instead of being copied first.
    QByteArray body;
    body.reserve(reply->bytesAvailable() + rowParserPadding);
    body.resize(reply->bytesAvailable());
    body.resize(std::max<qint64>(reply->read(body.data(), body.size()), 0));
    body.append(reply->readAll()); // nothing, unless the reply held more than it said
    co_return HttpResponse{status.toInt(), std::move(body)};
}
