#pragma once

#include "server/change_feed.h"

#include <QJsonObject>
#include <QList>

// Rows and helpers the server tests share.
namespace SampleRows {

inline const QString Time = QStringLiteral("2025-03-07T21:05:00");

inline QJsonObject account(const QString &name, double balance = 100)
{
    return {{"name", name},      {"type", "default"},    {"balance", balance},
            {"currency", "CNY"}, {"created_time", Time}, {"updated_time", Time}};
}

inline QJsonObject budget(qint64 accountId, const QString &month = QStringLiteral("2025-03"), double used = 0)
{
    return {{"month", month}, {"account_id", accountId}, {"limit_amount", 500}, {"used_amount", used}};
}

inline QJsonObject expense(qint64 accountId, double amount, const QString &time = Time)
{
    return {{"from_account", accountId}, {"amount", amount}, {"type", "expense"}, {"category", "餐饮"}, {"time", time}};
}

inline qint64 idOf(const QJsonObject &row)
{
    return row.value("id").toInteger();
}

} // namespace SampleRows

// Collects what the change feed publishes.
struct FeedRecorder
{
    explicit FeedRecorder(ChangeFeed *feed)
    {
        QObject::connect(feed, &ChangeFeed::changed, feed, [this](const RowChange &change) { changes.append(change); });
    }
    QList<RowChange> changes;
};
