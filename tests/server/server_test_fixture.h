#pragma once

#include "server/local_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// One answer of the server, read in full.
struct HttpResult
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QByteArray header(const QByteArray &name) const;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A LocalServer on a free loopback port over a temporary data folder, and a blocking HTTP
// client that sends the publishable key with every request (unless told otherwise).
class ServerTestFixture
{
public:
    explicit ServerTestFixture(LocalServerOptions options = {});

    LocalServer &server() { return *m_server; }
    QString dataDir() const { return m_dir.path(); }
    // Stops the server and starts a new one on the same data folder, running whileStopped
    // (if given) in between.
    void restart(const std::function<void()> &whileStopped = {});
    // The server's own folder: the database, its backups, the signing secret.
    QString serverDir() const { return m_options.dataDir; }

    // `headers` are added to the request; an "apikey" entry replaces the publishable key,
    // and an empty one leaves the key out.
    HttpResult send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                    const QString &bearer = {}, const HeaderList &headers = {});

    struct Session
    {
        QString accessToken;
        QString refreshToken;
        QString userId;
    };
    // Signs up (and so signs in) a new user; fails the test on any other answer.
    Session signUp(const QString &email, const QString &password = QStringLiteral("secret-1"));
    Session sessionFrom(const HttpResult &result) const;

    // Inserts one row as the user and gives it back whole.
    QJsonObject insert(const Session &session, const QString &table, const QJsonObject &row);
    QJsonArray rows(const Session &session, const QString &tableAndQuery);

private:
    void startServer();

    LocalServerOptions m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<LocalServer> m_server;
    QNetworkAccessManager m_network;
};

QByteArray json(const QJsonObject &object);
QByteArray jsonList(const QJsonArray &array);
