#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class AppContainer;
class QTcpSocket;

// A stand-in for a chat-completions service on 127.0.0.1, for screenshots of the AI report: it
// answers every request under /v1 with a sample report, and never answers one under /slow/v1,
// so the report stays in progress.
class DemoAiService : public QObject
{
    Q_OBJECT
public:
    explicit DemoAiService(QObject *parent = nullptr);

    // Listens on a free loopback port; false when it cannot.
    bool listen();
    // The base address whose requests are answered with the sample report, or the one whose
    // requests are never answered.
    QUrl reportBaseUrl() const;
    QUrl slowBaseUrl() const;

private:
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
};

// Points the signed-in user's AI settings at the stand-in service's base address.
QCoro::Task<> useDemoAiService(AppContainer *container, QUrl baseUrl);
