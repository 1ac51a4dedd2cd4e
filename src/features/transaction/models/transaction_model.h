#pragma once

#include "core/records/json_row.h"
#include "core/time/record_time.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// One ledger entry; a row of the table `transactions`. `type` is "expense", "income" or
// "transfer"; an expense sets `fromAccount`, an income `toAccount`, a transfer both.
class TransactionModel
{
public:
    // Construction names its fields:
    // TransactionModel({.fromAccount = 3, .amount = 12.5, .type = "expense"}).
    struct Fields
    {
        std::optional<qint64> id; // none until the backend has stored the entry
        std::optional<qint64> fromAccount;
        std::optional<qint64> toAccount;
        double amount = 0;
        QString type;
        std::optional<QString> category;
        std::optional<QString> description;
        std::optional<RecordTime> time; // none: the moment of construction
        std::optional<QString> batchId; // the import that booked it; none when entered by hand
        std::optional<QString> orderId; // the order number its source gave it
    };

    explicit TransactionModel(Fields fields);

    // Reads a row; `time` is converted to local time. Throws AppError on a missing or mistyped key.
    static TransactionModel fromJson(JsonRow row);
    // The row without the keys of empty fields (a new entry has no "id").
    QJsonObject toJson() const;
    // The row with every column but "id", an empty field written as null: what replaces a stored
    // row as a whole, and what a bulk insert sends (every row of one must have the same keys).
    QJsonObject toJsonWithNulls() const;

    std::optional<qint64> id() const { return m_id; }
    std::optional<qint64> fromAccount() const { return m_fromAccount; }
    std::optional<qint64> toAccount() const { return m_toAccount; }
    double amount() const { return m_amount; }
    const QString &type() const { return m_type; }
    const std::optional<QString> &category() const { return m_category; }
    const std::optional<QString> &description() const { return m_description; }
    const RecordTime &time() const { return m_time; }
    const std::optional<QString> &batchId() const { return m_batchId; }
    const std::optional<QString> &orderId() const { return m_orderId; }

private:
    std::optional<qint64> m_id;
    std::optional<qint64> m_fromAccount;
    std::optional<qint64> m_toAccount;
    double m_amount;
    QString m_type;
    std::optional<QString> m_category;
    std::optional<QString> m_description;
    RecordTime m_time;
    std::optional<QString> m_batchId;
    std::optional<QString> m_orderId;
};

Q_DECLARE_METATYPE(TransactionModel)
