#pragma once

#include "core/records/json_row.h"
#include "core/time/record_time.h"

#include <QJsonObject>
#include <QMetaType>

#include <optional>

// Money received back for one expense and paid into an account; a row of the table
// `cashback_records`.
class CashbackModel
{
public:
    // Construction names its fields:
    // CashbackModel({.expenseTransactionId = 42, .cashbackAmount = 3.5, .receiveAccount = 2}).
    struct Fields
    {
        std::optional<qint64> id; // none until the backend has stored the record
        qint64 expenseTransactionId = 0;
        double cashbackAmount = 0;
        qint64 receiveAccount = 0;
        std::optional<RecordTime> time; // none: the moment of construction
    };

    explicit CashbackModel(Fields fields);

    // Reads a row; `time` is converted to local time. Throws AppError on a missing or mistyped key.
    static CashbackModel fromJson(JsonRow row);
    // The row without "id" for a new record.
    QJsonObject toJson() const;

    std::optional<qint64> id() const { return m_id; }
    qint64 expenseTransactionId() const { return m_expenseTransactionId; }
    double cashbackAmount() const { return m_cashbackAmount; }
    qint64 receiveAccount() const { return m_receiveAccount; }
    const RecordTime &time() const { return m_time; }

private:
    std::optional<qint64> m_id;
    qint64 m_expenseTransactionId;
    double m_cashbackAmount;
    qint64 m_receiveAccount;
    RecordTime m_time;
};

Q_DECLARE_METATYPE(CashbackModel)
