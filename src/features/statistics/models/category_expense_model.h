#pragma once

#include <QString>

// The spending of one category in one month, in yuan.
class CategoryExpenseModel
{
public:
    CategoryExpenseModel(QString category, double amount)
        : m_category(std::move(category))
        , m_amount(amount)
    {}

    const QString &category() const { return m_category; }
    double amount() const { return m_amount; }

    bool operator==(const CategoryExpenseModel &) const = default;

private:
    QString m_category;
    double m_amount;
};
