// Scrolling the ledger tab through 20,000 transactions in the real window. Each step moves the
// list down by one window height, so every card on screen is replaced (the worst case of a fast
// flick), and renders that frame; the median and the longest step are reported.
//
// Goal: each step well under one frame (16 ms) — delegates are recycled and every row's texts
// come from the list's layout, computed once per change.
//
// The frame is rendered and read back by QQuickWindow::grabWindow on the offscreen platform
// (software rasteriser), so a step also includes copying 440x880 pixels.
//
//   build/bin/transaction_list_scroll_bench

#include "await_result.h"
#include "qml_harness.h"

#include "app/app_container.h"
#include "core/backend/backend_client.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/account/repository/account_repository.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlProperty>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kTransactions = 20000;

QJsonArray ledgerRows(qint64 accountId)
{
    static const QStringList categories{"餐饮", "购物", "交通", "娱乐", "工资"};
    QJsonArray rows;
    const QDateTime newest(QDate::currentDate(), QTime(8, 0));
    for (int i = 0; i < kTransactions; ++i) {
        const bool income = i % 7 == 0;
        std::optional<QString> note;
        if (i % 3 == 0)
            note = QStringLiteral("第 %1 笔").arg(i);
        const TransactionModel transaction({.fromAccount = income ? std::nullopt : std::optional(accountId),
                                            .toAccount = income ? std::optional(accountId) : std::nullopt,
                                            .amount = (i % 9973) / 100.0 + 1,
                                            .type = income ? TransactionTypes::income : TransactionTypes::expense,
                                            .category = categories.at(i % categories.size()),
                                            .description = note,
                                            .time = RecordTime(newest.addSecs(-i * 2880LL))});
        rows.append(transaction.toJson());
    }
    return rows;
}

void scrollTwentyThousand(benchmark::State &state)
{
    QmlHarness harness;
    if (!harness.start() || !harness.signUp(QStringLiteral("scroll@example.com"), QStringLiteral("secret-123"))) {
        state.SkipWithError("the program did not start");
        return;
    }
    if (!harness.waitUntil([&harness] { return harness.location() == QStringLiteral("/"); })) {
        state.SkipWithError("the user was not signed in");
        return;
    }
    AppContainer *container = harness.root().container();
    BackendClient &client = *harness.root().client();
    const auto account = awaitResult(container->accountRepositoryProvider()->createAccount(
        AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 0})));
    if (!std::holds_alternative<qint64>(account)) {
        state.SkipWithError(
            qPrintable(QStringLiteral("the account was not stored: ") + std::get<AppError>(account).message()));
        return;
    }
    const qint64 accountId = std::get<qint64>(account);
    if (awaitFailure(client.from(QStringLiteral("transactions")).insert(ledgerRows(accountId)).execute())) {
        state.SkipWithError("the transactions were not stored");
        return;
    }
    container->ledgerStates().restartAfterLedgerWrite();
    if (!harness.waitUntil([container] { return container->transactionsProvider()->value().size() == kTransactions; },
                           120000)) {
        state.SkipWithError("the list never held every transaction");
        return;
    }
    harness.root().router()->go(QStringLiteral("/transactions"));
    QQuickItem *list = harness.waitFor(QStringLiteral("transactionList"), 20000);
    if (!list || !harness.waitUntil([list] { return QQmlProperty::read(list, "count").toInt() > kTransactions; })) {
        state.SkipWithError("the list did not appear");
        return;
    }
    QQuickWindow *window = harness.window();
    window->grabWindow();

    std::vector<double> steps;
    double y = 0;
    for (auto _ : state) {
        y += list->height();
        QElapsedTimer clock;
        clock.start();
        list->setProperty("contentY", y);
        const QImage frame = window->grabWindow();
        steps.push_back(clock.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(frame.constBits());
    }
    const double firstStep = steps.front();
    std::sort(steps.begin(), steps.end());
    state.counters["first_step_ms"] = firstStep; // creates the delegates the pool will recycle
    state.counters["median_step_ms"] = steps.at(steps.size() / 2);
    state.counters["p95_step_ms"] = steps.at(steps.size() * 95 / 100);
    state.counters["longest_step_ms"] = steps.back();
    state.counters["rows"] = QQmlProperty::read(list, "count").toInt();
}
BENCHMARK(scrollTwentyThousand)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Shanghai");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
