#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>

class QJsonArray;
class QJsonObject;

// What a handler answers: status, body, content type and extra headers.
struct HttpReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpReply json(int status, const QJsonObject &body);
    static HttpReply json(int status, const QJsonArray &body);
    static HttpReply empty(int status);
};
