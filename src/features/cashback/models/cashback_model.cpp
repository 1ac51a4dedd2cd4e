#include "features/cashback/models/cashback_model.h"

#include "core/records/row_reader.h"
#include "core/records/row_writer.h"

CashbackModel::CashbackModel(Fields fields)
    : m_id(fields.id)
    , m_expenseTransactionId(fields.expenseTransactionId)
    , m_cashbackAmount(fields.cashbackAmount)
    , m_receiveAccount(fields.receiveAccount)
    , m_time(fields.time ? *fields.time : RecordTime::now())
{}

CashbackModel CashbackModel::fromJson(JsonRow row)
{
    const RowReader reader(row, QLatin1String("cashback_records"));
    return CashbackModel({
        .id = reader.optionalInteger(QLatin1String("id")),
        .expenseTransactionId = reader.integer(QLatin1String("expense_transaction_id")),
        .cashbackAmount = reader.number(QLatin1String("cashback_amount")),
        .receiveAccount = reader.integer(QLatin1String("receive_account")),
        .time = reader.dateTimeOrNow(QLatin1String("time")).toLocal(),
    });
}

QJsonObject CashbackModel::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QLatin1String("id"), m_id);
    row.insert(QLatin1String("expense_transaction_id"), m_expenseTransactionId);
    row.insert(QLatin1String("cashback_amount"), m_cashbackAmount);
    row.insert(QLatin1String("receive_account"), m_receiveAccount);
    row.insert(QLatin1String("time"), m_time.toIsoText());
    return row;
}
