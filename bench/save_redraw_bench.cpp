// Saving an expense on the entry screen until the transaction list shows it, through the real
// screens: the program (embedded backend, live collections, snapshots) in the real window on the
// offscreen platform, the household ledger of bench/support/household_ledger.h stored, the
// ledger tab open. Each iteration opens the entry screen, types an amount, picks the account
// and taps save; the clock runs from the tap until the entry screen has closed, the list's first
// card is the new expense and that frame is rendered. Reported beside it: when the entry screen closed, when every
// collection had caught up with the backend again, and the CPU the whole process spent on one
// save from the tap until it had caught up.
//
// Goal: the list redrawn within 100 ms at 20,000 transactions and 150 ms at 100,000.
//
//   build/bin/save_redraw_bench [--benchmark_filter=saveToRedraw/20000]

#include "household_ledger.h"
#include "qml_harness.h"

#include "app/app_container.h"
#include "core/router/app_router.h"
#include "core/state/live_collection.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until the condition holds, checking it every millisecond; false after
// the time limit.
bool spinUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return condition();
}

bool everyCollectionCaughtUp(AppContainer *container)
{
    const QList<LiveCollection *> collections = container->findChildren<LiveCollection *>(Qt::FindDirectChildrenOnly);
    return std::all_of(collections.begin(), collections.end(),
                       [](const LiveCollection *collection) { return collection->isSettled(); });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void saveToRedraw(benchmark::State &state)
{
    const int transactions = int(state.range(0));
    QmlHarness harness;
    if (!harness.start() || !harness.signUp(QStringLiteral("save@example.com"), QStringLiteral("secret-123")) ||
        !harness.waitUntil([&harness] { return harness.location() == QStringLiteral("/"); })) {
        state.SkipWithError("the program did not start signed in");
        return;
    }
    AppContainer *container = harness.root().container();
    QCoro::waitFor(storeHouseholdLedger(harness.root().client(), transactions));
    harness.root().router()->go(QStringLiteral("/transactions"));
    if (!spinUntil(
            [container, transactions] { return container->transactionsProvider()->value().size() == transactions; },
            600000)) {
        state.SkipWithError("the list never held the ledger");
        return;
    }
    QQuickItem *list = harness.waitFor(QStringLiteral("transactionList"), 60000);
    auto *rows = list ? QQmlProperty::read(list, QStringLiteral("model")).value<QAbstractItemModel *>() : nullptr;
    if (!rows || !spinUntil([container] { return everyCollectionCaughtUp(container); }, 600000)) {
        state.SkipWithError("the list did not appear");
        return;
    }

    std::vector<double> redrawn, closed, caughtUp, cpu;
    int saved = 0;
    for (auto _ : state) {
        ++saved;
        const QString amount = QString::number(10 + saved % 80);
        const QString shownAmount = QStringLiteral("- ¥ %1.00").arg(amount);
        if (!harness.click(QStringLiteral("newTransactionButton")) || !harness.waitFor(QStringLiteral("key_1"))) {
            state.SkipWithError("the entry screen did not open");
            return;
        }
        for (const QChar digit : amount)
            harness.click(QStringLiteral("key_") + digit);
        if (!harness.click(QStringLiteral("accountBox")) || !harness.click(QStringLiteral("pickerRow_现金")) ||
            !harness.waitUntil([&harness] { return !harness.find(QStringLiteral("pickerRow_现金")); })) {
            state.SkipWithError("the account could not be picked");
            return;
        }
        const int expected = transactions + saved;
        // The list under the entry screen may take the new row from the change stream before
        // the screen closes; the user sees it once the list is on top again.
        const auto listShowsIt = [&] {
            return harness.location() == QStringLiteral("/transactions") &&
                container->transactionsProvider()->value().size() == expected &&
                rows->data(rows->index(1, 0), rows->roleNames().key("amountText")).toString() == shownAmount;
        };
        // The harness waits for the button to stop moving before it clicks; that wait is no
        // part of the save, so the clock starts at the tap itself.
        const std::optional<QPoint> saveButton = harness.settledCentre(QStringLiteral("saveButton"));
        if (!saveButton) {
            state.SkipWithError("no save button");
            return;
        }

        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier, *saveButton);
        std::optional<double> closedMs;
        const bool shown = spinUntil(
            [&] {
                if (!closedMs && harness.location() == QStringLiteral("/transactions"))
                    closedMs = clock.nsecsElapsed() / 1e6;
                return listShowsIt();
            },
            60000);
        if (!shown) {
            state.SkipWithError("the list did not show the saved expense");
            return;
        }
        harness.window()->grabWindow();
        redrawn.push_back(clock.nsecsElapsed() / 1e6);
        spinUntil(
            [&] { return harness.location() == QStringLiteral("/transactions") && everyCollectionCaughtUp(container); },
            600000);
        closed.push_back(*closedMs);
        caughtUp.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(cpuSeconds() - cpuBefore);
        state.SetIterationTime(redrawn.back() / 1000);
    }
    state.counters["redrawn_min_ms"] = *std::min_element(redrawn.begin(), redrawn.end());
    state.counters["redrawn_median_ms"] = median(redrawn);
    state.counters["entry_closed_median_ms"] = median(closed);
    state.counters["caught_up_median_ms"] = median(caughtUp);
    state.counters["cpu_s_per_save"] = median(cpu);
}
// The fixed clock of the manual time (set at the first tap) leaves the pauses between saves out.
BENCHMARK(saveToRedraw)->Arg(20000)->Arg(100000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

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
