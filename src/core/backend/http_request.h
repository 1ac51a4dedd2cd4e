#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

// One HTTP exchange with the backend, described as data so it can be built, copied and
// inspected before it is sent. Query items are kept decoded and encoded only when sent.
struct HttpRequest
{
    QByteArray method = "GET";
    QString path; // below the backend's base address, e.g. "/rest/v1/transactions"
    QList<std::pair<QString, QString>> query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<std::chrono::milliseconds> timeout; // for the whole exchange; none when unset
    std::optional<QString> bearer; // the current session's token when unset

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }

    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        for (auto &[key, existing] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                existing = value;
                return;
            }
        }
        headers.append({name, value});
    }
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
};
