#include "features/import/models/column_mapping.h"

#include <array>
#include <utility>

namespace {

// The mapping's fields by their key in the stored form.
constexpr std::array<std::pair<const char *, int ColumnMapping::*>, 9> fields{{
    {"date", &ColumnMapping::date},
    {"time", &ColumnMapping::time},
    {"amount", &ColumnMapping::amount},
    {"debit", &ColumnMapping::debit},
    {"credit", &ColumnMapping::credit},
    {"type", &ColumnMapping::type},
    {"note", &ColumnMapping::note},
    {"counterparty", &ColumnMapping::counterparty},
    {"account", &ColumnMapping::account},
}};

// Header names as banks write them, most specific first: the first header cell that contains
// one of a field's names is taken, and a cell is given to one field only.
struct Guess
{
    int ColumnMapping::*field;
    QStringList names;
};

const QList<Guess> &guesses()
{
    static const QList<Guess> all{
        {&ColumnMapping::debit,
         {QStringLiteral("借方发生额"), QStringLiteral("支出金额"), QStringLiteral("借方金额"), QStringLiteral("借方"),
          QStringLiteral("支出"), QStringLiteral("debit")}},
        {&ColumnMapping::credit,
         {QStringLiteral("贷方发生额"), QStringLiteral("收入金额"), QStringLiteral("存入金额"),
          QStringLiteral("贷方金额"), QStringLiteral("贷方"), QStringLiteral("收入"), QStringLiteral("存入"),
          QStringLiteral("credit")}},
        {&ColumnMapping::time, {QStringLiteral("交易时间"), QStringLiteral("时间"), QStringLiteral("time")}},
        {&ColumnMapping::date,
         {QStringLiteral("交易日期"), QStringLiteral("记账日期"), QStringLiteral("入账日期"), QStringLiteral("日期"),
          QStringLiteral("date")}},
        {&ColumnMapping::type,
         {QStringLiteral("收/支"), QStringLiteral("收支"), QStringLiteral("借贷标志"), QStringLiteral("借贷"),
          QStringLiteral("方向")}},
        {&ColumnMapping::amount,
         {QStringLiteral("交易金额"), QStringLiteral("发生额"), QStringLiteral("金额"), QStringLiteral("amount")}},
        {&ColumnMapping::counterparty,
         {QStringLiteral("对方户名"), QStringLiteral("对方账户名"), QStringLiteral("交易对方"),
          QStringLiteral("对方名称"), QStringLiteral("商户名称"), QStringLiteral("payee")}},
        {&ColumnMapping::note,
         {QStringLiteral("交易摘要"), QStringLiteral("摘要"), QStringLiteral("备注"), QStringLiteral("用途"),
          QStringLiteral("附言"), QStringLiteral("说明"), QStringLiteral("描述"), QStringLiteral("description"),
          QStringLiteral("memo")}},
        // Not "账号" alone: 对方账号 is the other side's.
        {&ColumnMapping::account, {QStringLiteral("本方账号"), QStringLiteral("卡号"), QStringLiteral("account")}},
    };
    return all;
}

} // namespace

QStringList ColumnMapping::fieldKeys()
{
    QStringList keys;
    for (const auto &[key, field] : fields)
        keys.append(QLatin1String(key));
    return keys;
}

int ColumnMapping::column(const QString &key) const
{
    for (const auto &[name, field] : fields) {
        if (key == QLatin1String(name))
            return this->*field;
    }
    return -1;
}

void ColumnMapping::setColumn(const QString &key, int column)
{
    for (const auto &[name, field] : fields) {
        if (key == QLatin1String(name))
            this->*field = column >= 0 ? column : -1;
    }
}

std::optional<QString> ColumnMapping::missingChoice() const
{
    if (date < 0)
        return QStringLiteral("请选择日期所在的列");
    if (amount < 0 && (debit < 0 || credit < 0))
        return QStringLiteral("请选择金额列，或者支出列和收入列");
    return std::nullopt;
}

QJsonObject ColumnMapping::toJson() const
{
    QJsonObject json;
    for (const auto &[key, field] : fields) {
        if (this->*field >= 0)
            json.insert(QLatin1String(key), this->*field);
    }
    return json;
}

ColumnMapping ColumnMapping::fromJson(const QJsonObject &json)
{
    ColumnMapping mapping;
    for (const auto &[key, field] : fields) {
        const int position = json.value(QLatin1String(key)).toInt(-1);
        mapping.*field = position >= 0 ? position : -1;
    }
    return mapping;
}

ColumnMapping ColumnMapping::guess(const QStringList &header)
{
    ColumnMapping mapping;
    QList<bool> taken(header.size(), false);
    for (const Guess &guess : guesses()) {
        for (const QString &name : guess.names) {
            if (mapping.*guess.field >= 0)
                break;
            for (int column = 0; column < header.size(); ++column) {
                if (!taken[column] && header[column].contains(name, Qt::CaseInsensitive)) {
                    mapping.*guess.field = column;
                    taken[column] = true;
                    break;
                }
            }
        }
    }
    // A lone time column holds the date as well ("交易时间 2023-03-01 10:00:00").
    if (mapping.date < 0 && mapping.time >= 0)
        std::swap(mapping.date, mapping.time);
    // One side of a pair alone is no pair: read it as the amount only when there is none.
    if ((mapping.debit < 0) != (mapping.credit < 0) && mapping.amount >= 0)
        mapping.debit = mapping.credit = -1;
    return mapping;
}
