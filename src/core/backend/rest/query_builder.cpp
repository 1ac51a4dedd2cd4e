#include "core/backend/rest/query_builder.h"

#include "core/backend/rest/json_body.h"
#include "core/backend/transport.h"
#include "core/errors/app_error.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

const QString tooManyRows = QStringLiteral("JSON object requested, multiple (or no) rows returned");

// PostgREST takes everything after "eq." as the value, so text goes as it is; only the URL
// encoding (done by the transport) protects reserved characters.
QString filterValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = value.toInteger();
        if (double(whole) == number)
            return QString::number(whole);
        return QString::number(number, 'g', 17);
    }
    default:
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    }
}

} // namespace

QueryBuilder::QueryBuilder(Transport *transport, QString table)
    : m_transport(transport)
{
    m_request.path = QLatin1String("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table));
}

QueryBuilder QueryBuilder::select(QString columns) const
{
    QueryBuilder next = *this;
    next.m_request.query.removeIf([](const auto &item) { return item.first == QLatin1String("select"); });
    next.m_request.query.prepend({QStringLiteral("select"), columns});
    next.m_returnRows = true;
    return next;
}

QueryBuilder QueryBuilder::insert(QJsonObject row) const
{
    return writing("POST", QJsonDocument(row).toJson(QJsonDocument::Compact));
}

QueryBuilder QueryBuilder::insert(QJsonArray rows) const
{
    return writing("POST", QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QueryBuilder QueryBuilder::update(QJsonObject values) const
{
    return writing("PATCH", QJsonDocument(values).toJson(QJsonDocument::Compact));
}

QueryBuilder QueryBuilder::remove() const
{
    return writing("DELETE", {});
}

QueryBuilder QueryBuilder::writing(QByteArray method, QByteArray body) const
{
    QueryBuilder next = *this;
    next.m_request.method = std::move(method);
    next.m_request.body = std::move(body);
    next.m_returnRows = false; // until select() asks for the rows back
    return next;
}

QueryBuilder QueryBuilder::eq(QString column, QJsonValue value) const
{
    QueryBuilder next = *this;
    next.m_request.query.append({column,
                                 value.isNull() || value.isUndefined()
                                     ? QStringLiteral("is.null")
                                     : QLatin1String("eq.") + filterValueText(value)});
    return next;
}

QueryBuilder QueryBuilder::order(QString column, bool descending) const
{
    QueryBuilder next = *this;
    next.m_request.query.removeIf([](const auto &item) { return item.first == QLatin1String("order"); });
    next.m_request.query.append(
        {QStringLiteral("order"),
         column + (descending ? QLatin1String(".desc.nullslast") : QLatin1String(".asc.nullslast"))});
    return next;
}

QueryBuilder QueryBuilder::timeout(std::chrono::milliseconds limit) const
{
    QueryBuilder next = *this;
    next.m_request.timeout = limit;
    return next;
}

HttpRequest QueryBuilder::request() const
{
    return withPrefer();
}

HttpRequest QueryBuilder::withPrefer() const
{
    HttpRequest request = m_request;
    if (request.method != "GET")
        request.setHeader("Prefer", m_returnRows ? "return=representation" : "return=minimal");
    return request;
}

QCoro::Task<QJsonArray> QueryBuilder::list() const
{
    HttpResponse response = co_await m_transport->send(withPrefer());
    QCoro::Task<QJsonArray> parsing = parseJsonArrayBody(std::move(response.body));
    co_return co_await std::move(parsing);
}

QCoro::Task<QByteArray> QueryBuilder::listText() const
{
    HttpResponse response = co_await m_transport->send(withPrefer());
    co_return std::move(response.body);
}

QCoro::Task<QJsonObject> QueryBuilder::single() const
{
    HttpRequest request = withPrefer();
    request.setHeader("Accept", "application/vnd.pgrst.object+json");
    const HttpResponse response = co_await m_transport->send(std::move(request));
    const QJsonValue body = jsonBody(response.body);
    if (body.isObject())
        co_return body.toObject();
    // A server that ignores the object media type answers with a list.
    const QJsonArray rows = body.toArray();
    if (!body.isArray() || rows.size() != 1)
        throw AppError::backend(tooManyRows);
    co_return rows.first().toObject();
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const
{
    const QJsonArray rows = co_await list();
    if (rows.size() > 1)
        throw AppError::backend(tooManyRows);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toObject();
}

QCoro::Task<> QueryBuilder::execute() const
{
    co_await m_transport->send(withPrefer());
}
