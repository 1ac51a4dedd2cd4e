/*
 * Holds a month key and its amount as an immutable pair, compared member by member; monthlyTrend()
 * builds it and the trend charts read it.
 */
#pragma once

#include <QString>

// The spending of one month ("2026-08"), in yuan.
class MonthlyTrendModel
{
public:
    MonthlyTrendModel(QString month, double amount)
        : m_month(std::move(month))
        , m_amount(amount)
    {}

    const QString &month() const { return m_month; }
    double amount() const { return m_amount; }

    bool operator==(const MonthlyTrendModel &) const = default;

private:
    QString m_month;
    double m_amount;
};
