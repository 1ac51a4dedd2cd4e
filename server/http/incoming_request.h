#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// The items of a raw URL query, decoded: `+` is a space (as URLSearchParams writes it), then
// %XX escapes are undone.
QList<QPair<QString, QString>> decodeQueryItems(const QByteArray &rawQuery);

// One HTTP request as the endpoints see it, read in full.
struct IncomingRequest
{
    QByteArray method; // "GET", "POST", … as sent
    QString path; // percent-decoded, without the query
    QByteArray query; // the raw query after '?', still encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer; // the client's address

    // The first header of that name, ignoring case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // Every header of that name, in order.
    QList<QByteArray> headerValues(QByteArrayView name) const;
    QList<QPair<QString, QString>> queryItems() const { return decodeQueryItems(query); }
    // The first query item of that name; empty when absent.
    QString queryItem(const QString &name) const;
    // The token of an "Authorization: Bearer <token>" header; empty when there is none.
    QString bearerToken() const;
};
