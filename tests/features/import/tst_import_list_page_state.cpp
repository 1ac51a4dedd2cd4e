#include "features/import/models/import_batch_id.h"
#include "features/import/view/import_list_page_state.h"

#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Sets only the accounts that fit the type: an expense has just the source account 1, an income
// just the target account 2, and a transfer has both.
TransactionModel booked(qint64 id, const QString &type, double amount, const QString &batchId)
{
    return TransactionModel({.id = id,
                             .fromAccount = type == QLatin1String("income") ? std::nullopt : std::optional<qint64>(1),
                             .toAccount = type == QLatin1String("expense") ? std::nullopt : std::optional<qint64>(2),
                             .amount = amount,
                             .type = type,
                             .batchId = batchId});
}

// The screen's state with an undo and a cache refresh that the test finishes by hand.
struct Screen
{
    Screen()
        : state(ImportListPageState::Services{
              .transactions = nullptr,
              .undoImport = [this](QString batchId) -> QCoro::Task<> {
                  // Noted before the wait, so a test can see the request while the undo is still
                  // running.
                  undone.append(batchId);
                  co_await undo.wait();
              },
              .refreshAllCaches = [this]() -> QCoro::Task<> { co_await refresh.wait(); },
              .restartCollections = [this] { ++restarts; },
          })
    {}

    PendingCall undo;
    PendingCall refresh;
    QStringList undone;
    int restarts = 0;
    // Declared last so that it is built after the members its services use and destroyed before
    // them.
    ImportListPageState state;
};

} // namespace

class TestImportListPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Imports newest first, each with its source, rows and totals; hand-entered rows are none.
    void entriesSummariseEachImport()
    {
        // The transactions below carry no date, so the titles and times expected in the entries
        // have to come from these ids.
        const QString older = ImportBatchId::make(BillFormat::Alipay, QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        const QString newer = ImportBatchId::make(BillFormat::WeChat, QDateTime(QDate(2026, 4, 2), QTime(20, 5)));
        Screen screen;
        // The older batch goes in first, so the order expected below cannot simply be the order of
        // the input.
        screen.state.setTransactions({
            booked(1, QStringLiteral("expense"), 12.5, older),
            booked(2, QStringLiteral("income"), 200, older),
            booked(3, QStringLiteral("expense"), 30, newer),
            booked(4, QStringLiteral("transfer"), 500, newer),
            TransactionModel({.id = 5, .fromAccount = 1, .amount = 9, .type = QStringLiteral("expense")}),
        });
        QVERIFY(!screen.state.loading());
        QVERIFY(!screen.state.isEmpty());

        const QVariantList entries = screen.state.entries();
        QCOMPARE(entries.size(), 2);
        const QVariantMap first = entries.at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("batchId")).toString(), newer);
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("微信支付账单"));
        QCOMPARE(first.value(QStringLiteral("time")).toString(), QStringLiteral("2026-04-02 20:05"));
        QCOMPARE(first.value(QStringLiteral("rows")).toString(), QStringLiteral("2 笔"));
        // Amounts are summed by type, and a type without rows is left out: this import has 30 of
        // expense and 500 of transfer, but no income.
        QCOMPARE(first.value(QStringLiteral("totals")).toString(), QStringLiteral("支出 30.00 · 转账 500.00"));
        QVERIFY(first.value(QStringLiteral("undoQuestion")).toString().contains(QStringLiteral("2 笔交易")));
        const QVariantMap second = entries.at(1).toMap();
        QCOMPARE(second.value(QStringLiteral("title")).toString(), QStringLiteral("支付宝账单"));
        QCOMPARE(second.value(QStringLiteral("totals")).toString(), QStringLiteral("支出 12.50 · 收入 200.00"));

        // The new list replaces the old one, so an empty list leaves no entries.
        screen.state.setTransactions({});
        QVERIFY(screen.state.isEmpty());
    }

    // The undo's outcome: it stands once the backend has done it, even when the caches cannot
    // be refreshed now (the restarted collections read the backend again); a failed undo
    // changes nothing and says why.
    void undoOutcomes_data()
    {
        QTest::addColumn<bool>("undoFails");
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("restarts");
        QTest::newRow("undone") << false << false << QStringLiteral("已撤销导入") << 1;
        QTest::newRow("undone, caches not refreshed") << false << true << QStringLiteral("已撤销导入") << 1;
        QTest::newRow("refused") << true << false << QStringLiteral("撤销失败: 网络不可用") << 0;
    }
    void undoOutcomes()
    {
        QFETCH(bool, undoFails);
        QFETCH(bool, refreshFails);
        QFETCH(QString, said);
        QFETCH(int, restarts);
        const QString batch = ImportBatchId::make(BillFormat::Alipay, QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        Screen screen;
        screen.state.setTransactions({booked(1, QStringLiteral("expense"), 12.5, batch)});
        QSignalSpy messages(&screen.state, &ImportListPageState::message);

        screen.state.undo(batch);
        // Compared without waiting: the batch is marked as soon as undo() returns, while the
        // backend's answer is still open.
        QCOMPARE(screen.state.undoing(), batch);
        screen.state.undo(batch); // a second tap while it runs does nothing
        // A single entry shows that the second call did not reach the backend.
        QCOMPARE(screen.undone, QStringList{batch});

        if (undoFails) {
            // A refused undo never asks for a refresh, so this branch has no second call to
            // finish.
            screen.undo.fail(AppError::connection(QStringLiteral("网络不可用")));
        } else {
            screen.undo.finish();
            // The refresh is requested only once the undo has resumed, so wait for that call
            // before ending it.
            QTRY_COMPARE(screen.refresh.calls, 1);
            if (refreshFails)
                screen.refresh.fail(AppError::backend(QStringLiteral("稍后再试")));
            else
                screen.refresh.finish();
        }
        // The message marks the end of the undo in all three cases; the checks below would be too
        // early without this wait.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), said);
        // The mark is cleared after a failure too; if it stayed, the import would still show as
        // being undone.
        QVERIFY(screen.state.undoing().isEmpty());
        QCOMPARE(screen.restarts, restarts);
    }
};

// Provides the event loop that the QTRY checks rely on, without needing a display.
QTEST_GUILESS_MAIN(TestImportListPageState)
#include "tst_import_list_page_state.moc"
