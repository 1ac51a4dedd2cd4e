#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// A loopback TCP proxy in front of an HTTP server that passes bytes through unchanged, records
// the request lines it sees ("DELETE /rest/v1/budgets?user_id=eq.… HTTP/1.1") and can hold or
// cut a connection at a chosen request, as a backend that stalls or drops one step.
class InterceptingProxy : public QObject
{
    Q_OBJECT
public:
    enum class Action
    {
        Forward,
        Stall, // this request and everything after it on its connection is never passed on
        Drop, // the connection is closed instead of passing the request on
    };
    using Rule = std::function<Action(const QByteArray &requestLine)>;

    explicit InterceptingProxy(QUrl upstream, QObject *parent = nullptr);
    ~InterceptingProxy() override;

    QUrl url() const;
    void setRule(Rule rule) { m_rule = std::move(rule); }
    const QList<QByteArray> &requestLines() const { return m_requestLines; }

private:
    struct Connection;

    void onNewConnection();
    void onClientBytes(Connection *connection);

    QUrl m_upstream;
    QTcpServer m_server;
    Rule m_rule;
    QList<QByteArray> m_requestLines;
    QList<Connection *> m_connections;
};
