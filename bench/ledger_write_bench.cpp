// What one ledger write costs against the local server on loopback, beside the bare insert of
// the same row as the baseline: recording an expense (insert, then the balance and budget
// increments side by side), saving it as the entry screen does (plus the snapshot refresh:
// three reads and three snapshot writes), and deleting it again (snapshot clean-up, cashback
// look-up, revert, delete, refresh). The table holds `rows` transactions throughout, so the
// refresh reads a ledger of realistic size.

#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/transaction/repository/transaction_repository.h"
#include "server/local_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// QCoro::waitFor for results without a default constructor.
template<typename T>
T finish(QCoro::Task<T> task)
{
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(inner); };
    return *QCoro::waitFor(wrapped(std::move(task)));
}

// A server on a free loopback port, one signed-in user with an account, a budget for August and
// `rows` earlier transactions, and the repository over a fresh preferences folder.
struct Books
{
    explicit Books(int rows)
    {
        LocalServerOptions options;
        options.dataDir = dir.filePath(QStringLiteral("data"));
        options.port = 0;
        server = std::make_unique<LocalServer>(options);
        if (!server->start())
            qFatal("the local server did not start");
        client = std::make_unique<BackendClient>(server->url(), server->anonKey(), &credentials);
        QCoro::waitFor(client->auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("secret-123")));
        store = std::make_unique<PreferencesStore>(dir.filePath(QStringLiteral("preferences")));
        repository = std::make_unique<TransactionRepository>(client.get(), store.get());

        account =
            QCoro::waitFor(
                client->from(QStringLiteral("accounts"))
                    .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("现金")},
                                        {QStringLiteral("type"), QStringLiteral("default")},
                                        {QStringLiteral("balance"), 0.0},
                                        {QStringLiteral("created_time"), QStringLiteral("2026-01-01T00:00:00.000")},
                                        {QStringLiteral("updated_time"), QStringLiteral("2026-01-01T00:00:00.000")}})
                    .select(QStringLiteral("id"))
                    .single())
                .value(QStringLiteral("id"))
                .toInteger();
        QCoro::waitFor(client->from(QStringLiteral("budgets"))
                           .insert(QJsonObject{{QStringLiteral("month"), QStringLiteral("2026-08")},
                                               {QStringLiteral("account_id"), account},
                                               {QStringLiteral("limit_amount"), 3000.0},
                                               {QStringLiteral("used_amount"), 0.0}})
                           .execute());
        QJsonArray earlier;
        for (int i = 0; i < rows; ++i)
            earlier.append(expense(i).toJson());
        if (rows > 0)
            QCoro::waitFor(client->from(QStringLiteral("transactions")).insert(earlier).execute());
    }

    TransactionModel expense(int n) const
    {
        return TransactionModel({.fromAccount = account,
                                 .amount = n % 100 + 0.5,
                                 .type = QStringLiteral("expense"),
                                 .category = QStringLiteral("餐饮"),
                                 .time = RecordTime(QDateTime(QDate(2026, 8, n % 28 + 1), QTime(12, 0)))});
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalServer> server;
    MemoryCredentialStore credentials;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<TransactionRepository> repository;
    qint64 account = 0;
};

void bareInsert(benchmark::State &state)
{
    Books books(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const QJsonObject row = QCoro::waitFor(
            books.client->from(QStringLiteral("transactions")).insert(books.expense(n++).toJson()).select().single());
        state.PauseTiming();
        QCoro::waitFor(books.client->from(QStringLiteral("transactions"))
                           .remove()
                           .eq(QStringLiteral("id"), row.value(QStringLiteral("id")))
                           .execute());
        state.ResumeTiming();
    }
}

void recordExpense(benchmark::State &state)
{
    Books books(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const TransactionModel stored = finish(books.repository->recordExpense(books.expense(n++)));
        state.PauseTiming();
        QCoro::waitFor(books.client->from(QStringLiteral("transactions"))
                           .remove()
                           .eq(QStringLiteral("id"), *stored.id())
                           .execute());
        state.ResumeTiming();
    }
}

void saveThenDelete(benchmark::State &state)
{
    Books books(int(state.range(0)));
    int n = 0;
    double savingMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TransactionModel stored =
            finish(books.repository->saveTransaction(false, std::nullopt, books.expense(n++)));
        savingMs += double(clock.nsecsElapsed()) / 1e6;
        QCoro::waitFor(books.repository->deleteTransaction(stored));
    }
    state.counters["save_ms"] = savingMs / double(state.iterations());
}

} // namespace

BENCHMARK(bareInsert)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(recordExpense)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(saveThenDelete)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
