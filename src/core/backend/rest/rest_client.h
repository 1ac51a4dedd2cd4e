#pragma once

#include "core/backend/rest/query_builder.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

class Transport;

// Table access and function calls over PostgREST. It never handles sessions: the transport
// supplies the current bearer token to every request.
class RestClient
{
public:
    explicit RestClient(Transport *transport);

    QueryBuilder from(QString table) const;

    // Calls a database function (POST /rest/v1/rpc/<name>) and returns what it returns
    // (null for a function without a result).
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args,
                                std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;

private:
    Transport *m_transport;
};
