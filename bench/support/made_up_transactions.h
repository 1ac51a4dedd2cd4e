#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Transactions rows as the backend delivers them, owner column and nulls included, made up
// without a backend: for the benchmarks that measure what is done with rows once they arrive.
inline QJsonArray madeUpTransactionRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const bool income = i % 3 == 1;
        rows.append(QJsonObject{
            {"id", 5000 + i},
            {"user_id", "6f1c2d7e-8a90-4b1c-9d2e-3f4a5b6c7d8e"},
            {"from_account", income ? QJsonValue() : QJsonValue(i % 6 + 1)},
            {"to_account", income ? QJsonValue(i % 4 + 1) : QJsonValue()},
            {"amount", 0.01 * (i % 50000) + 3},
            {"type", income ? "income" : "expense"},
            {"category", i % 2 ? "餐饮" : "交通"},
            {"description", i % 5 ? QJsonValue() : QJsonValue("地铁 月票")},
            {"time",
             QStringLiteral("2026-%1-%2T08:%3:00")
                 .arg(i % 12 + 1, 2, 10, QChar('0'))
                 .arg(i % 28 + 1, 2, 10, QChar('0'))
                 .arg(i % 60, 2, 10, QChar('0'))},
        });
    }
    return rows;
}
