#pragma once

#include "core/backend/http_request.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

class Transport;

// One PostgREST request on one table, collected step by step and sent only by list(), single(),
// maybeSingle() or execute(). A copyable value: each step returns a changed copy, e.g.
//   rest.from(QStringLiteral("transactions")).select(QStringLiteral("*")).eq(QStringLiteral("account_id"),
//   5).orderDesc(QStringLiteral("time")).list()
// The transport must outlive the builder.
class QueryBuilder
{
public:
    QueryBuilder(Transport *transport, QString table);

    // For a read: the columns to return. After insert/update/remove: return the changed rows
    // with these columns instead of nothing.
    QueryBuilder select(QString columns = QStringLiteral("*")) const;
    QueryBuilder insert(QJsonObject row) const;
    QueryBuilder insert(QJsonArray rows) const;
    QueryBuilder update(QJsonObject values) const;
    QueryBuilder remove() const;

    // Keeps rows whose column equals the value; a null value keeps rows where it is null.
    QueryBuilder eq(QString column, QJsonValue value) const;
    // Ordered by one column, rows with a null value last.
    QueryBuilder order(QString column, bool descending) const;
    QueryBuilder orderDesc(QString column) const { return order(std::move(column), true); }
    QueryBuilder timeout(std::chrono::milliseconds limit) const;

    // The request as it would be sent now, for inspection.
    HttpRequest request() const;

    QCoro::Task<QJsonArray> list() const;
    // The text of the reply to a read (a JSON array of rows), for a caller that parses it in
    // its own way.
    QCoro::Task<QByteArray> listText() const;
    // Exactly one row; fails with the backend's text on zero or several.
    QCoro::Task<QJsonObject> single() const;
    // Zero or one row; fails on several.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
    // Runs the request and ignores what comes back.
    QCoro::Task<> execute() const;

private:
    QueryBuilder writing(QByteArray method, QByteArray body) const;
    HttpRequest withPrefer() const;

    Transport *m_transport;
    HttpRequest m_request;
    bool m_returnRows = false;
};
