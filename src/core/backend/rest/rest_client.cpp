#include "core/backend/rest/rest_client.h"

#include "core/backend/rest/json_body.h"
#include "core/backend/transport.h"

#include <QJsonDocument>
#include <QUrl>

RestClient::RestClient(Transport *transport)
    : m_transport(transport)
{}

QueryBuilder RestClient::from(QString table) const
{
    return QueryBuilder(m_transport, std::move(table));
}

QCoro::Task<QJsonValue> RestClient::rpc(QString name, QJsonObject args,
                                        std::optional<std::chrono::milliseconds> timeout) const
{
    HttpRequest request;
    request.method = "POST";
    request.path = QLatin1String("/rest/v1/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    request.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    request.timeout = timeout;
    const HttpResponse response = co_await m_transport->send(std::move(request));
    co_return jsonBody(response.body);
}
