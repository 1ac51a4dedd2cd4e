#pragma once

#include "core/records/json_row.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The budget of one account for one month; a row of the table `budgets`. `month` is a month
// key such as "2025-03" (RecordTime::monthKey()).
class BudgetModel
{
public:
    // Construction names its fields:
    // BudgetModel({.month = "2025-03", .accountId = 3, .limitAmount = 2000}).
    struct Fields
    {
        std::optional<qint64> id; // none until the backend has stored the budget
        QString month;
        qint64 accountId = 0;
        double limitAmount = 0;
        double usedAmount = 0;
    };

    explicit BudgetModel(Fields fields);

    // Throws AppError on a missing or mistyped key.
    static BudgetModel fromJson(JsonRow row);
    // The row without "id" for a new budget.
    QJsonObject toJson() const;

    std::optional<qint64> id() const { return m_id; }
    const QString &month() const { return m_month; }
    qint64 accountId() const { return m_accountId; }
    double limitAmount() const { return m_limitAmount; }
    double usedAmount() const { return m_usedAmount; }

private:
    std::optional<qint64> m_id;
    QString m_month;
    qint64 m_accountId;
    double m_limitAmount;
    double m_usedAmount;
};
