#include "server/http/routing_http_server.h"

#include "server/realtime/realtime_service.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>

namespace {

void writeReply(const HttpReply &reply, QHttpServerResponder &&responder)
{
    QHttpServerResponse response(reply.contentType, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
    response.write(std::move(responder));
}

IncomingRequest toIncomingRequest(const QHttpServerRequest &request)
{
    static const QHash<QHttpServerRequest::Method, QByteArray> names = {
        {QHttpServerRequest::Method::Get, "GET"},       {QHttpServerRequest::Method::Put, "PUT"},
        {QHttpServerRequest::Method::Delete, "DELETE"}, {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Head, "HEAD"},     {QHttpServerRequest::Method::Options, "OPTIONS"},
        {QHttpServerRequest::Method::Patch, "PATCH"},
    };
    IncomingRequest converted;
    converted.method = names.value(request.method(), QByteArrayLiteral("UNKNOWN"));
    converted.path = request.url().path();
    converted.query = request.url().query(QUrl::FullyEncoded).toUtf8();
    converted.headers = request.headers();
    converted.body = request.body();
    converted.peer = request.remoteAddress();
    return converted;
}

} // namespace

RoutingHttpServer::RoutingHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{
}

bool RoutingHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Qt 6.4 hands an upgrade to the WebSocket side only once this returns true, and nothing
    // may be written to the socket before that.
    if (RealtimeService::isWebSocketUpgrade(request))
        return true;
    HttpReply reply;
    try {
        reply = m_handler(toIncomingRequest(request));
    } catch (const std::exception &error) {
        qWarning("pennyloft-server: request to %s failed: %s", qPrintable(request.url().path()), error.what());
        reply = HttpReply::json(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}});
    }
    writeReply(reply, makeResponder(request, socket));
    return true;
}

void RoutingHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeReply(HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}),
               makeResponder(request, socket));
}
