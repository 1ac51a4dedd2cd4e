/*
 * Converts a ledger entry between its database row and an immutable object. Reading goes through
 * the same Fields constructor as code that makes an entry by hand; writing either leaves empty
 * fields out or, building on that row, fills them with null.
 */
#include "features/transaction/models/transaction_model.h"

#include "core/records/row_reader.h"
#include "core/records/row_writer.h"

TransactionModel::TransactionModel(Fields fields)
    : m_id(fields.id)
    , m_fromAccount(fields.fromAccount)
    , m_toAccount(fields.toAccount)
    , m_amount(fields.amount)
    , m_type(std::move(fields.type))
    , m_category(std::move(fields.category))
    , m_description(std::move(fields.description))
    , m_time(fields.time ? *fields.time : RecordTime::now())
    , m_batchId(std::move(fields.batchId))
    , m_orderId(std::move(fields.orderId))
{}

TransactionModel TransactionModel::fromJson(JsonRow row)
{
    const RowReader reader(row, QLatin1String("transactions"));
    // Designated initialisers have to follow the order in which Fields declares its members.
    return TransactionModel({
        .id = reader.optionalInteger(QLatin1String("id")),
        .fromAccount = reader.optionalInteger(QLatin1String("from_account")),
        .toAccount = reader.optionalInteger(QLatin1String("to_account")),
        .amount = reader.number(QLatin1String("amount")),
        .type = reader.text(QLatin1String("type")),
        .category = reader.optionalText(QLatin1String("category")),
        .description = reader.optionalText(QLatin1String("description")),
        .time = reader.dateTimeOrNow(QLatin1String("time")).toLocal(),
        .batchId = reader.optionalText(QLatin1String("batch_id")),
        .orderId = reader.optionalText(QLatin1String("order_id")),
    });
}

QJsonObject TransactionModel::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QLatin1String("id"), m_id);
    insertIfPresent(row, QLatin1String("from_account"), m_fromAccount);
    insertIfPresent(row, QLatin1String("to_account"), m_toAccount);
    // Amount, type and time are written even when zero or empty, so toJsonWithNulls() need not
    // list them.
    row.insert(QLatin1String("amount"), m_amount);
    row.insert(QLatin1String("type"), m_type);
    insertIfPresent(row, QLatin1String("category"), m_category);
    insertIfPresent(row, QLatin1String("description"), m_description);
    row.insert(QLatin1String("time"), m_time.toIsoText());
    insertIfPresent(row, QLatin1String("batch_id"), m_batchId);
    insertIfPresent(row, QLatin1String("order_id"), m_orderId);
    return row;
}

QJsonObject TransactionModel::toJsonWithNulls() const
{
    QJsonObject row = toJson();
    // The id is dropped so that writing the row never sets it; an update names its row by a filter
    // instead.
    row.remove(QLatin1String("id"));
    // Has to name each column that toJson() may omit, except the id. A new optional column left
    // out here would keep its old stored value when an edit empties it, and would give bulk rows
    // differing keys.
    for (const char *nullable : {"from_account", "to_account", "category", "description", "batch_id", "order_id"}) {
        if (!row.contains(QLatin1String(nullable)))
            row.insert(QLatin1String(nullable), QJsonValue::Null);
    }
    return row;
}
