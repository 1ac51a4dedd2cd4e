#include "server/rest/rest_error.h"

#include <QJsonObject>

RestError::RestError(int status, QString code, QString message, QJsonValue details, QJsonValue hint)
    : m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{}

HttpReply RestError::reply() const
{
    return HttpReply::json(m_status,
                           QJsonObject{
                               {QStringLiteral("code"), m_code},
                               {QStringLiteral("message"), m_message},
                               {QStringLiteral("details"), m_details},
                               {QStringLiteral("hint"), m_hint},
                           });
}

RestError RestError::parse(const QString &what, const QString &text, const QString &details)
{
    return RestError(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
                     details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
}

RestError RestError::unknownColumn(const QString &table, const QString &column)
{
    return RestError(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table, column));
}

RestError RestError::unknownBodyColumn(const QString &table, const QString &column)
{
    return RestError(400, QStringLiteral("PGRST204"),
                     QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table));
}

RestError RestError::invalidText(const QString &typeName, const QString &text)
{
    // PostgreSQL tells a malformed date-time (22007) from other malformed input (22P02).
    const QString code = typeName == QStringLiteral("timestamp") ? QStringLiteral("22007") : QStringLiteral("22P02");
    return RestError(400, code, QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName, text));
}

RestError RestError::notNull(const QString &table, const QString &column)
{
    return RestError(400, QStringLiteral("23502"),
                     QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                         .arg(column, table));
}

RestError RestError::rowSecurity(const QString &table)
{
    return RestError(401, QStringLiteral("42501"),
                     QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
}

RestError RestError::undefinedOperator(const QString &typeName, const QString &symbol)
{
    return RestError(
        404, QStringLiteral("42883"), QStringLiteral("operator does not exist: %1 %2 unknown").arg(typeName, symbol),
        QJsonValue::Null,
        QStringLiteral(
            "No operator matches the given name and argument types. like and ilike apply to text columns only."));
}

RestError RestError::tooComplex(const QString &what, qsizetype limit)
{
    return RestError(400, QStringLiteral("54001"),
                     QStringLiteral("statement too complex: more than %1 %2").arg(limit).arg(what), QJsonValue::Null,
                     QStringLiteral("Split the request into smaller ones."));
}
