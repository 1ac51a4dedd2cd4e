#pragma once

#include "core/records/json_row.h"
#include "core/time/record_time.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// One account (bank card, e-wallet, cash); a row of the table `accounts`.
class AccountModel
{
public:
    // Construction names its fields: AccountModel({.name = "现金", .type = "default", .balance = 50}).
    struct Fields
    {
        std::optional<qint64> id; // none until the backend has stored the account
        QString name;
        QString type;
        double balance = 0;
        QString currency = QStringLiteral("CNY");
        std::optional<RecordTime> createdTime; // none: the moment of construction
        std::optional<RecordTime> updatedTime; // none: the moment of construction
    };

    // Throws AppError::invalidArgument when the name or the type is blank.
    explicit AccountModel(Fields fields);

    // Reads a row; the two times stay as parsed, a missing or null currency reads as "CNY".
    // Throws AppError on a missing or mistyped key and on a blank name or type.
    static AccountModel fromJson(JsonRow row);
    // The row without "id" for a new account.
    QJsonObject toJson() const;

    std::optional<qint64> id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &type() const { return m_type; }
    double balance() const { return m_balance; }
    const QString &currency() const { return m_currency; }
    const RecordTime &createdTime() const { return m_createdTime; }
    const RecordTime &updatedTime() const { return m_updatedTime; }

private:
    std::optional<qint64> m_id;
    QString m_name;
    QString m_type;
    double m_balance;
    QString m_currency;
    RecordTime m_createdTime;
    RecordTime m_updatedTime;
};

Q_DECLARE_METATYPE(AccountModel)
