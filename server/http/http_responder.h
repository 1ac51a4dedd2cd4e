#pragma once

#include "server/http/http_reply.h"

#include <QPointer>

class HttpConnection;

// Where a handler sends its reply, now or later (a copy may be kept while other work runs).
// When the connection has closed meanwhile, the reply is dropped.
class HttpResponder
{
public:
    HttpResponder() = default;
    HttpResponder(HttpConnection *connection, quint64 requestNumber);

    void send(const HttpReply &reply) const;

private:
    QPointer<HttpConnection> m_connection;
    quint64 m_requestNumber = 0;
};
