#include "features/budget/models/budget_model.h"

#include "core/records/row_reader.h"
#include "core/records/row_writer.h"

BudgetModel::BudgetModel(Fields fields)
    : m_id(fields.id)
    , m_month(std::move(fields.month))
    , m_accountId(fields.accountId)
    , m_limitAmount(fields.limitAmount)
    , m_usedAmount(fields.usedAmount)
{}

BudgetModel BudgetModel::fromJson(JsonRow row)
{
    const RowReader reader(row, QLatin1String("budgets"));
    return BudgetModel({
        .id = reader.optionalInteger(QLatin1String("id")),
        .month = reader.text(QLatin1String("month")),
        .accountId = reader.integer(QLatin1String("account_id")),
        .limitAmount = reader.number(QLatin1String("limit_amount")),
        .usedAmount = reader.number(QLatin1String("used_amount")),
    });
}

QJsonObject BudgetModel::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QLatin1String("id"), m_id);
    row.insert(QLatin1String("month"), m_month);
    row.insert(QLatin1String("account_id"), m_accountId);
    row.insert(QLatin1String("limit_amount"), m_limitAmount);
    row.insert(QLatin1String("used_amount"), m_usedAmount);
    return row;
}
