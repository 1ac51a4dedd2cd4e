#pragma once

#include "core/records/json_row.h"
#include "core/time/record_time.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// One holding (fund, stock or wealth-management product); a row of the table `investments`.
// `type` is "fund", "stock" or "financial_product".
class InvestmentModel
{
public:
    // Construction names its fields:
    // InvestmentModel({.name = "沪深300", .type = "fund", .cost = 5000, .currentValue = 5230.5}).
    struct Fields
    {
        std::optional<qint64> id; // none until the backend has stored the holding
        QString name;
        QString type;
        double cost = 0;
        double currentValue = 0;
        std::optional<RecordTime> updateTime; // none: the moment of construction
        std::optional<QString> fundCode;
        std::optional<double> shares;
    };

    explicit InvestmentModel(Fields fields);

    // Reads a row; `update_time` stays as parsed. Throws AppError on a missing or mistyped key.
    static InvestmentModel fromJson(JsonRow row);
    // The row without the keys of empty fields (a new holding has no "id").
    QJsonObject toJson() const;

    std::optional<qint64> id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &type() const { return m_type; }
    double cost() const { return m_cost; }
    double currentValue() const { return m_currentValue; }
    const RecordTime &updateTime() const { return m_updateTime; }
    const std::optional<QString> &fundCode() const { return m_fundCode; }
    std::optional<double> shares() const { return m_shares; }

private:
    std::optional<qint64> m_id;
    QString m_name;
    QString m_type;
    double m_cost;
    double m_currentValue;
    RecordTime m_updateTime;
    std::optional<QString> m_fundCode;
    std::optional<double> m_shares;
};

Q_DECLARE_METATYPE(InvestmentModel)
