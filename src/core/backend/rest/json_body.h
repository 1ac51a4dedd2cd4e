#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>

#include <QCoroTask>

// The JSON value of a reply body: an object, an array or a scalar; null for an empty body.
// Throws AppError::format for a body that is not JSON.
QJsonValue jsonBody(const QByteArray &body);

// A reply body that must be a JSON array (an empty body is an empty array).
QJsonArray jsonArrayBody(const QByteArray &body);

// Below this a body is parsed in less than a millisecond, about what handing it to a worker
// thread costs, and a worker may be busy with a long text: a shorter body is parsed at once.
inline constexpr qsizetype workerParseBytes = 64 * 1024;

// jsonArrayBody for a body that may be large: a long one is parsed on a worker thread, so the
// interface thread keeps drawing meanwhile. Throws as jsonArrayBody does.
QCoro::Task<QJsonArray> parseJsonArrayBody(QByteArray body);
