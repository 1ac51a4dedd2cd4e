#include "household_ledger.h"

#include "core/backend/backend_client.h"
#include "core/ledger/transaction_types.h"
#include "core/time/record_time.h"
#include "features/transaction/models/transaction_model.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Rows per request, well within a request body's limit.
constexpr int chunkRows = 1000;

const QStringList expenseCategories{u"餐饮"_s, u"购物"_s, u"交通"_s, u"娱乐"_s, u"居住"_s, u"医疗"_s,
                                    u"教育"_s, u"通讯"_s, u"日用"_s, u"服饰"_s, u"旅行"_s};
const QStringList incomeCategories{u"工资"_s, u"奖金"_s, u"理财"_s, u"红包"_s};
const QStringList notes{u"午饭 沙县小吃"_s, u"超市采购一周的菜"_s, u"地铁月票"_s, u"电影票两张"_s,
                        u"房租 三月"_s, u"药店 感冒药"_s, u"孩子的绘本"_s, u"手机话费充值"_s,
                        u"洗衣液和纸巾"_s, u"冬天的外套"_s, u"周末去杭州的高铁票"_s, u"和同事聚餐 AA"_s};

QJsonObject accountRow(const QString &name, const QString &type, double balance)
{
    return {{u"name"_s, name}, {u"type"_s, type}, {u"balance"_s, balance}, {u"currency"_s, u"CNY"_s},
            {u"created_time"_s, u"2018-01-01T08:00:00.000"_s}, {u"updated_time"_s, u"2018-01-01T08:00:00.000"_s}};
}

// The n-th entry, newest first, spread evenly over eight years back from now.
TransactionModel entry(int n, int count, const QList<qint64> &accounts, const QDateTime &now)
{
    const qint64 spanSecs = 8LL * 365 * 24 * 3600;
    const QDateTime time = now.addSecs(-spanSecs * n / qMax(count, 1) - n % 3600);
    const qint64 from = accounts.at(n % accounts.size());
    const qint64 to = accounts.at((n + 1) % accounts.size());
    std::optional<QString> note;
    if (n % 5 != 0)
        note = notes.at(n % notes.size());

    TransactionModel::Fields fields{.time = RecordTime(time)};
    fields.description = note;
    if (n % 25 == 0) {
        fields.type = TransactionTypes::transfer;
        fields.fromAccount = from;
        fields.toAccount = to;
        fields.amount = 500 + n % 7 * 100;
        if (n % 50 == 0)
            fields.category = u"计入预算"_s;
    } else if (n % 8 == 0) {
        fields.type = TransactionTypes::income;
        fields.toAccount = to;
        fields.amount = 200 + n % 97 * 31.5;
        fields.category = incomeCategories.at(n / 8 % incomeCategories.size());
    } else {
        fields.type = TransactionTypes::expense;
        fields.fromAccount = from;
        fields.amount = 3.5 + n % 331 * 0.87;
        fields.category = expenseCategories.at(n % expenseCategories.size());
    }
    return TransactionModel(fields);
}

// A row of a bulk insert names every column: the rows of one request must have the same keys.
QJsonObject withEveryColumn(QJsonObject row, const QStringList &nullable)
{
    for (const QString &column : nullable) {
        if (!row.contains(column))
            row.insert(column, QJsonValue::Null);
    }
    return row;
}

} // namespace

QCoro::Task<> storeHouseholdLedger(BackendClient *client, int transactions)
{
    const QJsonArray accountRows{
        accountRow(u"招商银行储蓄卡"_s, u"储蓄卡"_s, 52300), accountRow(u"工商银行工资卡"_s, u"储蓄卡"_s, 18800),
        accountRow(u"支付宝"_s, u"电子钱包"_s, 3260.5),      accountRow(u"微信零钱"_s, u"电子钱包"_s, 812.3),
        accountRow(u"现金"_s, u"现金"_s, 450),               accountRow(u"招行信用卡"_s, u"信用卡"_s, -4200),
    };
    const QJsonArray storedAccounts = co_await client->from(u"accounts"_s).insert(accountRows).select(u"id"_s).list();
    QList<qint64> accounts;
    for (const QJsonValue &row : storedAccounts)
        accounts.append(row.toObject().value(u"id"_s).toInteger());

    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray budgets;
    for (int month = 0; month < 12; ++month) {
        for (const qint64 account : accounts) {
            budgets.append(QJsonObject{{u"month"_s, RecordTime(now.addMonths(-month)).monthKey()},
                                       {u"account_id"_s, account},
                                       {u"limit_amount"_s, 3000.0},
                                       {u"used_amount"_s, 1200.0 + month * 10}});
        }
    }
    co_await client->from(u"budgets"_s).insert(budgets).execute();

    QJsonArray cashbacks;
    for (int start = 0; start < transactions; start += chunkRows) {
        QJsonArray rows;
        QList<TransactionModel> chunk;
        for (int n = start; n < qMin(start + chunkRows, transactions); ++n) {
            chunk.append(entry(n, transactions, accounts, now));
            rows.append(withEveryColumn(chunk.constLast().toJson(),
                                        {u"from_account"_s, u"to_account"_s, u"category"_s, u"description"_s}));
        }
        const QJsonArray ids = co_await client->from(u"transactions"_s).insert(rows).select(u"id"_s).list();
        for (qsizetype i = 0; i < chunk.size(); i += 100) {
            if (chunk.at(i).type() != TransactionTypes::expense)
                continue;
            cashbacks.append(QJsonObject{{u"expense_transaction_id"_s, ids.at(i).toObject().value(u"id"_s)},
                                         {u"cashback_amount"_s, 1.5},
                                         {u"receive_account"_s, accounts.first()},
                                         {u"time"_s, chunk.at(i).time().toIsoText()}});
        }
    }
    if (!cashbacks.isEmpty())
        co_await client->from(u"cashback_records"_s).insert(cashbacks).execute();

    QJsonArray investments{
        QJsonObject{{u"name"_s, u"易方达蓝筹精选"_s}, {u"type"_s, u"fund"_s}, {u"cost"_s, 20000.0},
                    {u"current_value"_s, 17650.2}, {u"update_time"_s, u"2025-06-01T15:00:00.000"_s},
                    {u"fund_code"_s, u"005827"_s}, {u"shares"_s, 8123.45}},
        QJsonObject{{u"name"_s, u"招商银行"_s}, {u"type"_s, u"stock"_s}, {u"cost"_s, 8000.0},
                    {u"current_value"_s, 9100.0}, {u"update_time"_s, u"2025-06-01T15:00:00.000"_s}},
        QJsonObject{{u"name"_s, u"朝朝宝"_s}, {u"type"_s, u"financial_product"_s}, {u"cost"_s, 30000.0},
                    {u"current_value"_s, 30412.8}, {u"update_time"_s, u"2025-06-01T15:00:00.000"_s}},
    };
    for (QJsonValueRef investment : investments)
        investment = withEveryColumn(investment.toObject(), {u"fund_code"_s, u"shares"_s});
    co_await client->from(u"investments"_s).insert(investments).execute();
}
