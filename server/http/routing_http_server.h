#pragma once

#include "server/http/http_reply.h"
#include "server/http/incoming_request.h"

#include <QAbstractHttpServer>

#include <functional>

// An HTTP server that hands every request to one function and writes what it answers.
// (WebSocket upgrades never reach the function: QAbstractHttpServer passes them on to
// whoever listens to newWebSocketConnection.)
class RoutingHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const IncomingRequest &request)>;

    explicit RoutingHttpServer(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};
