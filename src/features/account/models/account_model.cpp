#include "features/account/models/account_model.h"

#include "core/errors/app_error.h"
#include "core/records/row_reader.h"
#include "core/records/row_writer.h"

AccountModel::AccountModel(Fields fields)
    : m_id(fields.id)
    , m_name(std::move(fields.name))
    , m_type(std::move(fields.type))
    , m_balance(fields.balance)
    , m_currency(std::move(fields.currency))
    , m_createdTime(fields.createdTime ? *fields.createdTime : RecordTime::now())
    , m_updatedTime(fields.updatedTime ? *fields.updatedTime : RecordTime::now())
{
    if (m_name.trimmed().isEmpty())
        throw AppError::invalidArgument(QStringLiteral("Account name cannot be empty."));
    if (m_type.trimmed().isEmpty())
        throw AppError::invalidArgument(QStringLiteral("Account type cannot be empty."));
}

AccountModel AccountModel::fromJson(JsonRow row)
{
    const RowReader reader(row, QLatin1String("accounts"));
    return AccountModel({
        .id = reader.optionalInteger(QLatin1String("id")),
        .name = reader.text(QLatin1String("name")),
        .type = reader.text(QLatin1String("type")),
        .balance = reader.number(QLatin1String("balance")),
        .currency = reader.optionalText(QLatin1String("currency")).value_or(QStringLiteral("CNY")),
        .createdTime = reader.dateTimeOrNow(QLatin1String("created_time")),
        .updatedTime = reader.dateTimeOrNow(QLatin1String("updated_time")),
    });
}

QJsonObject AccountModel::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QLatin1String("id"), m_id);
    row.insert(QLatin1String("name"), m_name);
    row.insert(QLatin1String("type"), m_type);
    row.insert(QLatin1String("balance"), m_balance);
    row.insert(QLatin1String("currency"), m_currency);
    row.insert(QLatin1String("created_time"), m_createdTime.toIsoText());
    row.insert(QLatin1String("updated_time"), m_updatedTime.toIsoText());
    return row;
}
