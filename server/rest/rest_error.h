#pragma once

#include "server/http/http_reply.h"

#include <QJsonValue>
#include <QString>

#include <exception>

// A failed table request, in PostgREST's shape: {"code", "message", "details", "hint"} with
// an HTTP status. Thrown by the parsers and handlers, answered by RestEndpoint.
class RestError : public std::exception
{
public:
    RestError(int status, QString code, QString message, QJsonValue details = QJsonValue::Null,
              QJsonValue hint = QJsonValue::Null);

    const char *what() const noexcept override { return "REST request failed"; }
    HttpReply reply() const;

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    // The errors several places raise.
    static RestError parse(const QString &what, const QString &text, const QString &details = {});
    static RestError unknownColumn(const QString &table, const QString &column);
    static RestError unknownBodyColumn(const QString &table, const QString &column);
    static RestError invalidText(const QString &typeName, const QString &text);
    static RestError notNull(const QString &table, const QString &column);
    static RestError rowSecurity(const QString &table);
    // An operator PostgreSQL has no definition of for the column's type (404, as PostgREST maps 42883).
    static RestError undefinedOperator(const QString &typeName, const QString &symbol);
    // A request past one of the server's limits (QueryLimits).
    static RestError tooComplex(const QString &what, qsizetype limit);

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonValue m_details;
    QJsonValue m_hint;
};
