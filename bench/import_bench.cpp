// Importing a bill of `rows` rows on the embedded backend: reading and parsing the file (an
// Alipay CSV in GB18030), the duplicate check against a ledger that already holds as many
// transactions, and booking the batch (the rows in requests of 500, then one adjustment per
// account and per budget month). Goal: under 2 s for 10,000 rows. The baseline, measured in the
// same run, is the bare insert of the same rows without anything else. `importAgain` reads the
// same file once more, finds every row booked and books nothing.

#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/import/models/import_batch_id.h"
#include "features/import/models/import_preview.h"
#include "features/import/parsing/bill_reader.h"
#include "features/import/repository/import_repository.h"
#include "server/local_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

template<typename T>
T finish(QCoro::Task<T> task)
{
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(inner); };
    return *QCoro::waitFor(wrapped(std::move(task)));
}

// Rows inserted as they are, in requests of the import's size.
void insertInParts(BackendClient &client, const QJsonArray &rows)
{
    for (qsizetype start = 0; start < rows.size(); start += ImportRepository::rowsPerRequest) {
        QJsonArray part;
        for (qsizetype i = start; i < std::min(rows.size(), start + ImportRepository::rowsPerRequest); ++i)
            part.append(rows.at(i));
        QCoro::waitFor(client.from(QStringLiteral("transactions")).insert(part).execute());
    }
}

const QStringList methods{QStringLiteral("招商银行储蓄卡(1234)"), QStringLiteral("花呗"), QStringLiteral("余额"),
                          QStringLiteral("余额宝")};

// The server, and a fresh user per run with four accounts, a budget per month of 2025 for each,
// and `existing` transactions entered earlier.
struct Books
{
    Books()
    {
        LocalServerOptions options;
        options.dataDir = dir.filePath(QStringLiteral("data"));
        options.port = 0;
        server = std::make_unique<LocalServer>(options);
        if (!server->start())
            qFatal("the local server did not start");
    }

    void newUser(int existing)
    {
        repository.reset();
        client = std::make_unique<BackendClient>(server->url(), server->anonKey(), &credentials);
        QCoro::waitFor(
            client->auth().signUp(QStringLiteral("bench%1@example.com").arg(++users), QStringLiteral("secret-123")));
        store = std::make_unique<PreferencesStore>(dir.filePath(QStringLiteral("preferences%1").arg(users)));
        repository = std::make_unique<ImportRepository>(client.get(), store.get());
        accounts.clear();
        for (const QString &method : methods) {
            const QJsonObject account{{QStringLiteral("name"), method},
                                      {QStringLiteral("type"), QStringLiteral("default")},
                                      {QStringLiteral("balance"), 1000.0},
                                      {QStringLiteral("created_time"), QStringLiteral("2025-01-01T00:00:00.000")},
                                      {QStringLiteral("updated_time"), QStringLiteral("2025-01-01T00:00:00.000")}};
            const qint64 id =
                finish(client->from(QStringLiteral("accounts")).insert(account).select(QStringLiteral("id")).single())
                    .value(QStringLiteral("id"))
                    .toInteger();
            accounts.insert(method, id);
            QJsonArray budgets;
            for (int month = 1; month <= 12; ++month) {
                budgets.append(QJsonObject{
                    {QStringLiteral("month"), QStringLiteral("2025-%1").arg(month, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral("account_id"), id},
                    {QStringLiteral("limit_amount"), 3000.0},
                    {QStringLiteral("used_amount"), 0.0}});
            }
            QCoro::waitFor(client->from(QStringLiteral("budgets")).insert(budgets).execute());
        }
        QJsonArray earlier;
        for (int i = 0; i < existing; ++i) {
            earlier.append(
                TransactionModel({.fromAccount = accounts.value(methods.at(i % 4)),
                                  .amount = 7.0 + i % 50,
                                  .type = QStringLiteral("expense"),
                                  .time = RecordTime(QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(i % 24, 0)))})
                    .toJsonWithNulls());
        }
        insertInParts(*client, earlier);
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalServer> server;
    MemoryCredentialStore credentials;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<ImportRepository> repository;
    QHash<QString, qint64> accounts;
    int users = 0;
};

Books &books()
{
    static Books shared;
    return shared;
}

// A made-up Alipay bill of `rows` rows over 2025, each with its own order number.
QString writeBill(const QTemporaryDir &dir, int rows)
{
    QString text = QStringLiteral("导出信息：\n共%1笔记录\n").arg(rows) +
        QStringLiteral("交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/"
                       "付款方式,交易状态,交易订单号,商家订单号,备注,\n");
    for (int i = 0; i < rows; ++i) {
        const QDateTime at(QDate(2025, 1, 1).addDays(i % 365), QTime(8 + i % 14, i % 60, i % 59));
        const bool income = i % 20 == 0;
        text +=
            QStringLiteral("%1,%2,商户%3,/,商品%3,%4,%5,%6,交易成功,2025%7\t,,,\n")
                .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     income ? QStringLiteral("收入") : QStringLiteral("餐饮美食"), QString::number(i % 97),
                     income ? QStringLiteral("收入") : QStringLiteral("支出"),
                     QString::number(1 + (i % 500) * 0.37, 'f', 2), methods.at(i % 4), QString::number(100000000 + i));
    }
    const QString path = dir.filePath(QStringLiteral("bill.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the bill");
    QStringEncoder gb18030("GB18030");
    file.write(gb18030.encode(text));
    return path;
}

struct Phases
{
    double parseMs = 0;
    double duplicatesMs = 0;
    double bookingMs = 0;
    int booked = 0;
};

Phases importFile(const QString &path)
{
    Phases phases;
    QElapsedTimer clock;
    clock.start();
    ParsedBill bill = BillReader::parseFile(path);
    phases.parseMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    ImportPreview preview(std::move(bill), finish(books().repository->accounts()), {},
                          finish(books().repository->bookedEntries()));
    phases.duplicatesMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    const QList<TransactionModel> transactions = preview.transactions();
    phases.booked = int(transactions.size());
    if (!transactions.isEmpty()) {
        const QString batch = ImportBatchId::make(preview.bill().format, QDateTime::currentDateTime());
        finish(books().repository->book(
            batch, transactions, [](int) {}, [] { return false; }));
    }
    phases.bookingMs = double(clock.nsecsElapsed()) / 1e6;
    return phases;
}

void report(benchmark::State &state, const Phases &total)
{
    const double runs = double(state.iterations());
    state.counters["parse_ms"] = total.parseMs / runs;
    state.counters["duplicates_ms"] = total.duplicatesMs / runs;
    state.counters["booking_ms"] = total.bookingMs / runs;
    state.counters["booked"] = total.booked / runs;
}

void importBill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeBill(dir, rows);
    Phases total;
    for (auto _ : state) {
        state.PauseTiming();
        books().newUser(rows);
        state.ResumeTiming();
        const Phases phases = importFile(path);
        total.parseMs += phases.parseMs;
        total.duplicatesMs += phases.duplicatesMs;
        total.bookingMs += phases.bookingMs;
        total.booked += phases.booked;
    }
    report(state, total);
}

void importAgain(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeBill(dir, rows);
    books().newUser(rows);
    importFile(path);
    Phases total;
    for (auto _ : state) {
        const Phases phases = importFile(path);
        total.parseMs += phases.parseMs;
        total.duplicatesMs += phases.duplicatesMs;
        total.bookingMs += phases.bookingMs;
        total.booked += phases.booked;
    }
    report(state, total);
}

// The baseline: the same rows inserted as they are, in the same requests, and nothing else.
void bareInsert(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeBill(dir, rows);
    for (auto _ : state) {
        state.PauseTiming();
        books().newUser(rows);
        ImportPreview preview(BillReader::parseFile(path), finish(books().repository->accounts()), {}, {});
        QJsonArray json;
        for (const TransactionModel &transaction : preview.transactions())
            json.append(transaction.toJsonWithNulls());
        state.ResumeTiming();
        insertInParts(*books().client, json);
    }
}

} // namespace

BENCHMARK(bareInsert)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(importBill)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(importAgain)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
