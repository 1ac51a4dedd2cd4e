#include "features/import/models/column_mapping.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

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
        {&ColumnMapping::debit, {u"借方发生额"_s, u"支出金额"_s, u"借方金额"_s, u"借方"_s, u"支出"_s, u"debit"_s}},
        {&ColumnMapping::credit, {u"贷方发生额"_s, u"收入金额"_s, u"存入金额"_s, u"贷方金额"_s, u"贷方"_s, u"收入"_s, u"存入"_s, u"credit"_s}},
        {&ColumnMapping::time, {u"交易时间"_s, u"时间"_s, u"time"_s}},
        {&ColumnMapping::date, {u"交易日期"_s, u"记账日期"_s, u"入账日期"_s, u"日期"_s, u"date"_s}},
        {&ColumnMapping::type, {u"收/支"_s, u"收支"_s, u"借贷标志"_s, u"借贷"_s, u"方向"_s}},
        {&ColumnMapping::amount, {u"交易金额"_s, u"发生额"_s, u"金额"_s, u"amount"_s}},
        {&ColumnMapping::counterparty, {u"对方户名"_s, u"对方账户名"_s, u"交易对方"_s, u"对方名称"_s, u"商户名称"_s, u"payee"_s}},
        {&ColumnMapping::note, {u"交易摘要"_s, u"摘要"_s, u"备注"_s, u"用途"_s, u"附言"_s, u"说明"_s, u"描述"_s, u"description"_s, u"memo"_s}},
        // Not "账号" alone: 对方账号 is the other side's.
        {&ColumnMapping::account, {u"本方账号"_s, u"卡号"_s, u"account"_s}},
    };
    return all;
}

} // namespace

std::optional<QString> ColumnMapping::missingChoice() const
{
    if (date < 0)
        return u"请选择日期所在的列"_s;
    if (amount < 0 && (debit < 0 || credit < 0))
        return u"请选择金额列，或者支出列和收入列"_s;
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
