/*
 * Turns reply bodies into JSON values and reports bad ones as AppError. parseJsonArrayBody() does
 * the work of jsonArrayBody() in place for short bodies and on a worker thread for long ones,
 * carrying an error back as a value.
 */
#include "core/backend/rest/json_body.h"

#include "core/errors/app_error.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent>

#include <optional>

namespace {

struct ParsedArray
{
    QJsonArray rows;
    std::optional<AppError> error;
};

// Runs on a worker thread: the error goes back to the caller's thread to be thrown there.
ParsedArray parseCatching(const QByteArray &body)
{
    try {
        return {jsonArrayBody(body), std::nullopt};
    } catch (const AppError &error) {
        return {{}, error};
    }
}

} // namespace

QJsonValue jsonBody(const QByteArray &body)
{
    // Trimmed only to find the first character, which decides how the body is parsed.
    const QByteArrayView trimmed = QByteArrayView(body).trimmed();
    if (trimmed.isEmpty())
        return QJsonValue::Null;
    QJsonParseError error;
    if (trimmed.front() == '[' || trimmed.front() == '{') {
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError)
            throw AppError::format(QStringLiteral("The backend's reply is not valid JSON"));
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    // QJsonDocument only holds objects and arrays; wrapping admits a scalar reply as well.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    const QJsonArray wrapped = document.array();
    // A body of 5 becomes [5] and yields 5. A body of 1,2 becomes a valid array of two, so the
    // size check is what rejects it.
    if (error.error != QJsonParseError::NoError || wrapped.size() != 1)
        throw AppError::format(QStringLiteral("The backend's reply is not valid JSON"));
    return wrapped.first();
}

QJsonArray jsonArrayBody(const QByteArray &body)
{
    const QJsonValue value = jsonBody(body);
    // Both an empty body and a literal null end here as an empty list.
    if (value.isNull())
        return {};
    if (!value.isArray())
        throw AppError::format(QStringLiteral("The backend's reply is not a list of rows"));
    return value.toArray();
}

QCoro::Task<QJsonArray> parseJsonArrayBody(QByteArray body)
{
    if (body.size() < workerParseBytes)
        co_return jsonArrayBody(body);
    QFuture<ParsedArray> parsing = QtConcurrent::run(parseCatching, std::move(body));
    ParsedArray parsed = co_await parsing;
    // Thrown after the await, so the caller sees the same exception as from a body parsed in
    // place.
    if (parsed.error)
        throw *parsed.error;
    co_return std::move(parsed.rows);
}
