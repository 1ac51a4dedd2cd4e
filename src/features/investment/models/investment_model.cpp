#include "features/investment/models/investment_model.h"

#include "core/records/row_reader.h"
#include "core/records/row_writer.h"

InvestmentModel::InvestmentModel(Fields fields)
    : m_id(fields.id)
    , m_name(std::move(fields.name))
    , m_type(std::move(fields.type))
    , m_cost(fields.cost)
    , m_currentValue(fields.currentValue)
    , m_updateTime(fields.updateTime ? *fields.updateTime : RecordTime::now())
    , m_fundCode(std::move(fields.fundCode))
    , m_shares(fields.shares)
{}

InvestmentModel InvestmentModel::fromJson(JsonRow row)
{
    const RowReader reader(row, QLatin1String("investments"));
    return InvestmentModel({
        .id = reader.optionalInteger(QLatin1String("id")),
        .name = reader.text(QLatin1String("name")),
        .type = reader.text(QLatin1String("type")),
        .cost = reader.number(QLatin1String("cost")),
        .currentValue = reader.number(QLatin1String("current_value")),
        .updateTime = reader.dateTimeOrNow(QLatin1String("update_time")),
        .fundCode = reader.optionalText(QLatin1String("fund_code")),
        .shares = reader.optionalNumber(QLatin1String("shares")),
    });
}

QJsonObject InvestmentModel::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QLatin1String("id"), m_id);
    row.insert(QLatin1String("name"), m_name);
    row.insert(QLatin1String("type"), m_type);
    row.insert(QLatin1String("cost"), m_cost);
    row.insert(QLatin1String("current_value"), m_currentValue);
    row.insert(QLatin1String("update_time"), m_updateTime.toIsoText());
    insertIfPresent(row, QLatin1String("fund_code"), m_fundCode);
    insertIfPresent(row, QLatin1String("shares"), m_shares);
    return row;
}
