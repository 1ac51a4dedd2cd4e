#include "server_test_fixture.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray jsonList(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

ServerTestFixture::ServerTestFixture(LocalServerOptions options)
    : m_options(std::move(options))
{
    m_options.dataDir = m_dir.filePath(QStringLiteral("data"));
    m_options.address = QHostAddress::LocalHost;
    m_options.port = 0;
    startServer();
}

void ServerTestFixture::startServer()
{
    m_server = std::make_unique<LocalServer>(m_options);
    QString error;
    if (!m_server->start(&error))
        qFatal("the local server did not start: %s", qPrintable(error));
}

void ServerTestFixture::restart(const std::function<void()> &whileStopped)
{
    m_server.reset();
    if (whileStopped)
        whileStopped();
    startServer();
}

HttpResult ServerTestFixture::send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                   const QString &bearer, const HeaderList &headers)
{
    QNetworkRequest request(QUrl(m_server->url().toString() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    bool apiKeyGiven = false;
    for (const auto &[name, value] : headers) {
        if (name.compare("apikey", Qt::CaseInsensitive) == 0) {
            apiKeyGiven = true;
            if (value.isEmpty())
                continue;
        }
        request.setRawHeader(name, value);
    }
    if (!apiKeyGiven)
        request.setRawHeader("apikey", m_server->anonKey().toLatin1());
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());

    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();

    HttpResult result;
    if (!reply->isFinished()) {
        reply->abort();
        qWarning("request %s %s timed out", method.constData(), qPrintable(pathAndQuery));
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

ServerTestFixture::Session ServerTestFixture::sessionFrom(const HttpResult &result) const
{
    const QJsonObject body = result.object();
    return {body.value(QStringLiteral("access_token")).toString(),
            body.value(QStringLiteral("refresh_token")).toString(),
            body.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString()};
}

ServerTestFixture::Session ServerTestFixture::signUp(const QString &email, const QString &password)
{
    const HttpResult result = send("POST", QStringLiteral("/auth/v1/signup"),
                                   json({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
    if (result.status != 200)
        qFatal("sign-up of %s failed: %d %s", qPrintable(email), result.status, result.body.constData());
    return sessionFrom(result);
}

QJsonObject ServerTestFixture::insert(const Session &session, const QString &table, const QJsonObject &row)
{
    const HttpResult result =
        send("POST", QStringLiteral("/rest/v1/") + table, json(row), session.accessToken,
             {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    if (result.status != 201)
        qFatal("insert into %s failed: %d %s", qPrintable(table), result.status, result.body.constData());
    return result.object();
}

QJsonArray ServerTestFixture::rows(const Session &session, const QString &tableAndQuery)
{
    const HttpResult result = send("GET", QStringLiteral("/rest/v1/") + tableAndQuery, {}, session.accessToken);
    if (result.status != 200)
        qFatal("select %s failed: %d %s", qPrintable(tableAndQuery), result.status, result.body.constData());
    return result.array();
}
