/*
 * Plays a small HTTP server on the loopback interface that gives one fixed chat reply. Each
 * connection's incoming data goes to answer(), which waits until the whole request has arrived and
 * then chooses by the path: silence for /slow/, the sample report for anything else. listen() must
 * succeed before the base addresses are asked for, as they contain the port it obtained.
 */
#include "app/demo_ai_service.h"

#include "app/app_container.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

const QString sampleReport = QStringLiteral(R"(## 本月财务体检报告

**总体评价：** 收支基本平衡，但餐饮和购物的支出偏高，信用卡额度已用去近一半。

### 主要开销分类
1. **住房**：房租 2200 元，是最大的固定支出。
2. **餐饮**：外卖和聚餐频繁，合计占可变支出的四成以上。
3. **购物**：运动鞋、外套和数码产品集中在同一周购买。

### 潜在的消费陷阱
- 小额外卖和咖啡单笔不多，累计金额却很可观。
- 信用卡分散消费，容易忽略账单总额。

### 3 条省钱建议
1. 工作日自带午饭，每月可省约 400 元。
2. 大件购物前等待 48 小时，避免冲动消费。
3. 每月发薪后先转出 20% 存入理财，再安排其他开支。)");

} // namespace

DemoAiService::DemoAiService(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

bool DemoAiService::listen()
{
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl DemoAiService::reportBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.serverPort()));
}

QUrl DemoAiService::slowBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/slow/v1").arg(m_server.serverPort()));
}

void DemoAiService::answer(QTcpSocket *socket)
{
    // Only the request line matters; the request is read to its end and dropped.
    const QByteArray received = socket->peek(socket->bytesAvailable());
    // The data was only peeked at, so returning early keeps it buffered, and the next readyRead
    // parses the request again from its start.
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    qsizetype bodyLength = 0;
    for (const QByteArray &line : received.left(headerEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            bodyLength = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 120 and a body of 300 bytes, 424 bytes
    // must be there. Without a Content-Length the body counts as empty.
    if (received.size() < headerEnd + 4 + bodyLength)
        return;
    const QByteArray requestLine = received.left(received.indexOf("\r\n"));
    socket->readAll();
    // The connection stays open without a reply, so the client keeps waiting.
    if (requestLine.contains(" /slow/"))
        return;
    const QJsonObject reply{{QStringLiteral("choices"),
                             QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                 {QStringLiteral("content"), sampleReport}}}}}}};
    // Content-Length needs the size in bytes after the UTF-8 encoding; the Chinese text has fewer
    // characters than bytes.
    const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only after the pending reply is written; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}

QCoro::Task<> useDemoAiService(AppContainer *container, QUrl baseUrl)
{
    const AiConfigModel settings{baseUrl.toString(), QStringLiteral("sk-demo"), QStringLiteral("demo-model")};
    co_await container->aiAnalysisControllerProvider()->saveConfig(settings);
}
