#include "core/backend/rest/json_body.h"

#include "core/errors/app_error.h"

#include <QJsonDocument>

QJsonValue jsonBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    // QJsonDocument only holds objects and arrays; wrapping admits a scalar reply as well.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    const QJsonArray wrapped = document.array();
    if (error.error != QJsonParseError::NoError || wrapped.size() != 1)
        throw AppError::format(QStringLiteral("The backend's reply is not valid JSON"));
    return wrapped.first();
}

QJsonArray jsonArrayBody(const QByteArray &body)
{
    const QJsonValue value = jsonBody(body);
    if (value.isNull())
        return {};
    if (!value.isArray())
        throw AppError::format(QStringLiteral("The backend's reply is not a list of rows"));
    return value.toArray();
}
