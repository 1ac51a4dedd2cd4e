/*
 * Fills the signed-in user's account with a made-up ledger, sent through the backend client as
 * bulk inserts. The accounts go first, because budgets and transactions carry the ids that the
 * backend returns for them. The transactions follow in chunks, where entry() works out each one
 * from its index, the total, the account ids and a single starting moment. Nothing is random:
 * amounts, types and categories come from remainders of the index, so runs of the same size differ
 * in their dates and not in their mix.
 */
#include "household_ledger.h"

#include "core/backend/backend_client.h"
#include "core/ledger/transaction_types.h"
#include "core/time/record_time.h"
#include "features/transaction/models/transaction_model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Rows per request, well within a request body's limit.
constexpr int chunkRows = 1000;

// Picked by remainder of the entry's index, so adding or reordering names changes which entries
// get which category, and with it what benchmarks measure.
const QStringList expenseCategories{QStringLiteral("餐饮"), QStringLiteral("购物"), QStringLiteral("交通"),
                                    QStringLiteral("娱乐"), QStringLiteral("居住"), QStringLiteral("医疗"),
                                    QStringLiteral("教育"), QStringLiteral("通讯"), QStringLiteral("日用"),
                                    QStringLiteral("服饰"), QStringLiteral("旅行")};
const QStringList incomeCategories{QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("理财"),
                                   QStringLiteral("红包")};
const QStringList notes{
    QStringLiteral("午饭 沙县小吃"), QStringLiteral("超市采购一周的菜"),   QStringLiteral("地铁月票"),
    QStringLiteral("电影票两张"),    QStringLiteral("房租 三月"),          QStringLiteral("药店 感冒药"),
    QStringLiteral("孩子的绘本"),    QStringLiteral("手机话费充值"),       QStringLiteral("洗衣液和纸巾"),
    QStringLiteral("冬天的外套"),    QStringLiteral("周末去杭州的高铁票"), QStringLiteral("和同事聚餐 AA")};

// The balance is stored as given and is not worked out from the entries that follow.
QJsonObject accountRow(const QString &name, const QString &type, double balance)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("type"), type},
            {QStringLiteral("balance"), balance},
            {QStringLiteral("currency"), QStringLiteral("CNY")},
            {QStringLiteral("created_time"), QStringLiteral("2018-01-01T08:00:00.000")},
            {QStringLiteral("updated_time"), QStringLiteral("2018-01-01T08:00:00.000")}};
}

// The n-th entry, newest first, spread evenly over eight years back from now.
TransactionModel entry(int n, int count, const QList<qint64> &accounts, const QDateTime &now)
{
    // 252,288,000 seconds. The LL makes the arithmetic 64-bit: multiplied by an index near 100,000
    // it comes to about 25 trillion, far beyond an int.
    const qint64 spanSecs = 8LL * 365 * 24 * 3600;
    // For n = 1 of 20,000 this is 12,614 + 1 seconds, about three and a half hours before now. The
    // remainder adds up to an hour to vary the times, and qMax keeps the divisor above zero.
    const QDateTime time = now.addSecs(-spanSecs * n / qMax(count, 1) - n % 3600);
    // The two accounts are neighbours in the list and wrap round at its end: with six accounts, n
    // = 5 takes the last and the first. The list must not be empty.
    const qint64 from = accounts.at(n % accounts.size());
    const qint64 to = accounts.at((n + 1) % accounts.size());
    std::optional<QString> note;
    // Every fifth entry goes without a note.
    if (n % 5 != 0)
        note = notes.at(n % notes.size());

    TransactionModel::Fields fields{.time = RecordTime(time)};
    fields.description = note;
    // Tested before income, so an index divisible by both 25 and 8, such as 200, is a transfer.
    // The first 200 entries hold 8 transfers, 24 incomes and 168 expenses.
    if (n % 25 == 0) {
        fields.type = TransactionTypes::transfer;
        fields.fromAccount = from;
        fields.toAccount = to;
        // Between 500 and 1,100 in steps of 100: n = 25 leaves 4, which gives 900.
        fields.amount = 500 + n % 7 * 100;
        if (n % 50 == 0)
            fields.category = QStringLiteral("计入预算");
    } else if (n % 8 == 0) {
        fields.type = TransactionTypes::income;
        fields.toAccount = to;
        // n = 8 gives 200 + 8 × 31.5 = 452.
        fields.amount = 200 + n % 97 * 31.5;
        // Divides by 8 first: n is a multiple of 8 here, so its own remainder by 4 would always be
        // 0 and pick the same category.
        fields.category = incomeCategories.at(n / 8 % incomeCategories.size());
    } else {
        fields.type = TransactionTypes::expense;
        fields.fromAccount = from;
        // From 3.50 up to 290.60, the latter when the remainder is 330.
        fields.amount = 3.5 + n % 331 * 0.87;
        fields.category = expenseCategories.at(n % expenseCategories.size());
    }
    return TransactionModel(fields);
}

// A row of a bulk insert names every column: the rows of one request must have the same keys.
QJsonObject withEveryColumn(QJsonObject row, const QStringList &nullable)
{
    // Fills in what is missing and leaves existing values alone. The list has to name each column
    // that a row of the request might lack.
    for (const QString &column : nullable) {
        if (!row.contains(column))
            row.insert(column, QJsonValue::Null);
    }
    return row;
}

} // namespace

// The client is used again after each co_await, so it has to outlive the returned task.
QCoro::Task<> storeHouseholdLedger(BackendClient *client, int transactions)
{
    const QJsonArray accountRows{
        accountRow(QStringLiteral("招商银行储蓄卡"), QStringLiteral("储蓄卡"), 52300),
        accountRow(QStringLiteral("工商银行工资卡"), QStringLiteral("储蓄卡"), 18800),
        accountRow(QStringLiteral("支付宝"), QStringLiteral("电子钱包"), 3260.5),
        accountRow(QStringLiteral("微信零钱"), QStringLiteral("电子钱包"), 812.3),
        accountRow(QStringLiteral("现金"), QStringLiteral("现金"), 450),
        accountRow(QStringLiteral("招行信用卡"), QStringLiteral("信用卡"), -4200),
    };
    // Asks for the new ids back, since the rows below refer to accounts by id.
    const QJsonArray storedAccounts =
        co_await client->from(QStringLiteral("accounts")).insert(accountRows).select(QStringLiteral("id")).list();
    QList<qint64> accounts;
    for (const QJsonValue &row : storedAccounts)
        accounts.append(row.toObject().value(QStringLiteral("id")).toInteger());

    // Read once, so that all chunks count back from the same moment however long the inserts take.
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray budgets;
    // Month 0 is the current one. Each step counts from now and addMonths shortens the day where
    // needed, so 31 March leads to the end of February and no month is skipped. Six accounts make
    // 72 rows.
    for (int month = 0; month < 12; ++month) {
        for (const qint64 account : accounts) {
            budgets.append(QJsonObject{{QStringLiteral("month"), RecordTime(now.addMonths(-month)).monthKey()},
                                       {QStringLiteral("account_id"), account},
                                       {QStringLiteral("limit_amount"), 3000.0},
                                       {QStringLiteral("used_amount"), 1200.0 + month * 10}});
        }
    }
    co_await client->from(QStringLiteral("budgets")).insert(budgets).execute();

    QJsonArray cashbacks;
    // A ledger of 2,500 goes out as 1,000, 1,000 and 500 rows; with 0 the loop does not run and no
    // request is sent.
    for (int start = 0; start < transactions; start += chunkRows) {
        QJsonArray rows;
        QList<TransactionModel> chunk;
        for (int n = start; n < qMin(start + chunkRows, transactions); ++n) {
            chunk.append(entry(n, transactions, accounts, now));
            rows.append(withEveryColumn(chunk.constLast().toJson(),
                                        {QStringLiteral("from_account"), QStringLiteral("to_account"),
                                         QStringLiteral("category"), QStringLiteral("description")}));
        }
        const QJsonArray ids =
            co_await client->from(QStringLiteral("transactions")).insert(rows).select(QStringLiteral("id")).list();
        for (qsizetype i = 0; i < chunk.size(); i += 100) {
            if (chunk.at(i).type() != TransactionTypes::expense)
                continue;
            cashbacks.append(QJsonObject{
                {QStringLiteral("expense_transaction_id"), ids.at(i).toObject().value(QStringLiteral("id"))},
                {QStringLiteral("cashback_amount"), 1.5},
                {QStringLiteral("receive_account"), accounts.first()},
                {QStringLiteral("time"), chunk.at(i).time().toIsoText()}});
        }
    }
    if (!cashbacks.isEmpty())
        co_await client->from(QStringLiteral("cashback_records")).insert(cashbacks).execute();

    // The first row alone has a fund code and shares; the loop below evens out the keys before the
    // rows go out in one request.
    QJsonArray investments{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("易方达蓝筹精选")},
                    {QStringLiteral("type"), QStringLiteral("fund")},
                    {QStringLiteral("cost"), 20000.0},
                    {QStringLiteral("current_value"), 17650.2},
                    {QStringLiteral("update_time"), QStringLiteral("2025-06-01T15:00:00.000")},
                    {QStringLiteral("fund_code"), QStringLiteral("005827")},
                    {QStringLiteral("shares"), 8123.45}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("招商银行")},
                    {QStringLiteral("type"), QStringLiteral("stock")},
                    {QStringLiteral("cost"), 8000.0},
                    {QStringLiteral("current_value"), 9100.0},
                    {QStringLiteral("update_time"), QStringLiteral("2025-06-01T15:00:00.000")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("朝朝宝")},
                    {QStringLiteral("type"), QStringLiteral("financial_product")},
                    {QStringLiteral("cost"), 30000.0},
                    {QStringLiteral("current_value"), 30412.8},
                    {QStringLiteral("update_time"), QStringLiteral("2025-06-01T15:00:00.000")}},
    };
    // QJsonValueRef refers to the element inside the array, so the assignment changes the array
    // although the loop variable is not a C++ reference.
    for (QJsonValueRef investment : investments)
        investment = withEveryColumn(investment.toObject(), {QStringLiteral("fund_code"), QStringLiteral("shares")});
    co_await client->from(QStringLiteral("investments")).insert(investments).execute();
}
