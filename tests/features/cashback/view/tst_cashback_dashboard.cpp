/*
 * Tests the page state of the cashback dashboard: its month and running totals, its rows, its
 * error text and the deletion of a chosen row. A test feeds lists through a fake collection, opens
 * the dashboard over them and reads what it shows. The clock and the deletion are injected too, so
 * a test can move the time over a month's end and decide when a deletion succeeds or fails. Rows
 * and totals have different sources during a deletion: the row is hidden at once, while the totals
 * keep counting it until the collection drops it.
 */
#include "features/cashback/view/cashback_dashboard_page_state.h"

#include "fake_collection.h"
#include "pending_call.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// An id of nullopt stands for a record that was not stored yet. The receiving account is fixed
// because no test here looks at it.
CashbackModel cashback(std::optional<qint64> id, qint64 expenseId, double amount, const QString &time)
{
    return CashbackModel({.id = id,
                          .expenseTransactionId = expenseId,
                          .cashbackAmount = amount,
                          .receiveAccount = 2,
                          .time = RecordTime::fromIsoText(time)});
}

// A cashback as the backend delivers it, with its time in UTC.
CashbackModel storedInUtc(qint64 id, double amount, const QString &utcTime)
{
    // The expense id is derived from the record's id: record 2 belongs to expense 42, the number
    // its row title must show.
    return CashbackModel::fromJson(JsonRow(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("expense_transaction_id"), 40 + id},
        {QStringLiteral("cashback_amount"), amount},
        {QStringLiteral("receive_account"), 2},
        {QStringLiteral("time"), utcTime},
    }));
}

// The dashboard over a fake collection, a clock in August 2026 and a deleteCashback the test
// finishes by hand.
struct Fixture
{
    // The collection, the pending call and the clock are declared ahead of the dashboard built on
    // them, so they outlive it.
    FakeCollection<CashbackModel> cashbacks;
    PendingCall removal;
    QList<CashbackModel> deleted;
    // The dashboard reads this through a lambda on each call, so a test can change the time after
    // opening.
    QDateTime now{QDate(2026, 8, 20), QTime(12, 0)};
    std::unique_ptr<CashbackDashboardPageState> dashboard;
    std::unique_ptr<QSignalSpy> messages;

    // Separate from construction so a test can deliver data or set the clock first. The dashboard
    // and the message spy are null until this has run, so titles and lastMessage may only be used
    // afterwards.
    CashbackDashboardPageState &open()
    {
        dashboard = std::make_unique<CashbackDashboardPageState>(CashbackDashboardPageState::Services{
            .cashbacks = cashbacks.source(),
            .deleteCashback = [this](CashbackModel record) { return remove(std::move(record)); },
            .now = [this] { return now; },
        });
        messages = std::make_unique<QSignalSpy>(dashboard.get(), &CashbackDashboardPageState::message);
        return *dashboard;
    }

    QCoro::Task<> remove(CashbackModel record)
    {
        // Noted before the wait, so a test can check what was sent for deletion while the call is
        // still pending.
        deleted.append(record);
        co_await removal.wait();
    }

    QStringList titles() const
    {
        QStringList texts;
        for (const CashbackRow &row : dashboard->rows()->rows())
            texts.append(row.title);
        return texts;
    }
    // Gives an empty string while no message has been sent, so it can be polled from the start.
    QString lastMessage() const { return messages->isEmpty() ? QString() : messages->last().at(0).toString(); }
};

} // namespace

class TestCashbackDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The banner's two sums in local time (UTC+8 here), viewed on 20 August 2026.
    void bannerTotals_data()
    {
        QTest::addColumn<QList<CashbackModel>>("records");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << QList<CashbackModel>{} << "0.00"
                              << "0.00";
        // Only the 3 of 2 August falls in the viewed month; the 5.5 of 30 July counts in the
        // running total alone: 3 + 5.5 = 8.50.
        QTest::newRow("this month and last")
            << QList<CashbackModel>{cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00")),
                                    cashback(2, 42, 5.5, QStringLiteral("2026-07-30T20:00:00"))}
            << "3.00"
            << "8.50";
        // 16:30 UTC plus 8 hours is 00:30 on 1 August, so the amount counts in the month although
        // its UTC date is in July.
        QTest::newRow("late on 31 July in UTC is August here")
            << QList<CashbackModel>{storedInUtc(1, 4, QStringLiteral("2026-07-31T16:30:00Z"))} << "4.00"
            << "4.00";
        // The reverse case: 00:30 on 1 September local time leaves August at 0.00 while the
        // running total still has the 4.
        QTest::newRow("late on 31 August in UTC is September here")
            << QList<CashbackModel>{storedInUtc(1, 4, QStringLiteral("2026-08-31T16:30:00Z"))} << "0.00"
            << "4.00";
        // Comparing the month number alone would count this record; the year has to match as well.
        QTest::newRow("August of another year")
            << QList<CashbackModel>{cashback(1, 41, 2, QStringLiteral("2025-08-10T09:00:00"))} << "0.00"
            << "2.00";
    }
    void bannerTotals()
    {
        QFETCH(QList<CashbackModel>, records);
        QFETCH(QString, month);
        QFETCH(QString, total);
        Fixture f;
        CashbackDashboardPageState &dashboard = f.open();
        QCOMPARE(dashboard.body(), ContentView::State::Loading);
        f.cashbacks.deliver(records);
        // An empty list that has arrived is content too, not loading; isEmpty tells the two kinds
        // of content apart.
        QCOMPARE(dashboard.body(), ContentView::State::Content);
        QCOMPARE(dashboard.monthTotalText(), month);
        QCOMPARE(dashboard.runningTotalText(), total);
        QCOMPARE(dashboard.isEmpty(), records.isEmpty());
    }

    void monthTotalMovesOnAtMidnight()
    {
        Fixture f;
        // The page opens 100 ms before midnight, so the change of month comes soon enough for a
        // test to wait for it.
        f.now = QDateTime(QDate(2026, 8, 31), QTime(23, 59, 59, 900));
        f.cashbacks.deliver({cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        CashbackDashboardPageState &dashboard = f.open();
        QCOMPARE(dashboard.monthTotalText(), QStringLiteral("3.00"));
        // Only the clock changes here and nothing is delivered, so the dashboard has to notice the
        // new month by itself.
        f.now = QDateTime(QDate(2026, 9, 1), QTime(0, 0, 0, 10));
        QTRY_COMPARE_WITH_TIMEOUT(dashboard.monthTotalText(), QStringLiteral("0.00"), 2000);
        // The running total does not depend on the month and must not move with it.
        QCOMPARE(dashboard.runningTotalText(), QStringLiteral("3.00"));
    }

    void rowsShowTheRecordsNewestFirst()
    {
        Fixture f;
        // The two records mix a UTC time and a local one, and arrive newest first.
        f.cashbacks.deliver({storedInUtc(2, 12.5, QStringLiteral("2026-08-14T01:05:00Z")),
                             cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        CashbackDashboardPageState &dashboard = f.open();
        const QList<CashbackRow> &rows = dashboard.rows()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).title, QStringLiteral("来自支出单号 #42 的返现"));
        // 01:05 UTC is shown as 09:05, again with the 8 hours of local time added.
        QCOMPARE(rows.at(0).timeText, QStringLiteral("2026-08-14 09:05"));
        QCOMPARE(rows.at(0).amountText, QStringLiteral("+ 12.50"));
        QCOMPARE(rows.at(1).title, QStringLiteral("来自支出单号 #41 的返现"));
        QCOMPARE(rows.at(1).amountText, QStringLiteral("+ 3.00"));
    }

    void errorReplacesTheBody()
    {
        Fixture f;
        CashbackDashboardPageState &dashboard = f.open();
        f.cashbacks.fail(QStringLiteral("返现表不可用"));
        QCOMPARE(dashboard.body(), ContentView::State::Error);
        QCOMPARE(dashboard.errorText(), QStringLiteral("出错了: 返现表不可用"));
    }

    // The confirmed row leaves the list at once and stays out once the record is deleted,
    // even if a list that still holds it arrives before the deletion is through.
    void deletedRowLeavesAtOnce()
    {
        Fixture f;
        f.cashbacks.deliver({cashback(2, 42, 5, QStringLiteral("2026-08-10T09:00:00")),
                             cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        CashbackDashboardPageState &dashboard = f.open();
        // Row 1 is record 1 at this moment; the next delivery pushes it to row 2 and puts record 2
        // in its place.
        dashboard.chooseRow(1);
        // New data moves the rows before the answer: the chosen record is still the one deleted.
        f.cashbacks.deliver({cashback(3, 43, 1, QStringLiteral("2026-08-12T09:00:00")),
                             cashback(2, 42, 5, QStringLiteral("2026-08-10T09:00:00")),
                             cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        dashboard.deleteChosen();
        QCOMPARE(f.deleted.size(), 1);
        // Had the choice been kept as a row number, record 2 would be deleted here.
        QCOMPARE(f.deleted.first().id(), std::optional<qint64>(1));
        QCOMPARE(f.titles(),
                 (QStringList{QStringLiteral("来自支出单号 #43 的返现"), QStringLiteral("来自支出单号 #42 的返现")}));
        // The totals follow the collection, which still holds the record.
        QCOMPARE(dashboard.runningTotalText(), QStringLiteral("9.00"));

        // Delivers the same list again, record 1 included, while the deletion is pending; the row
        // must not come back.
        f.cashbacks.deliver(f.cashbacks.list);
        QCOMPARE(dashboard.rows()->rowCount(), 2);
        f.removal.finish();
        QTRY_COMPARE(f.lastMessage(), QStringLiteral("已删除返现并回退资金"));
        // The message shows that the success has been handled, yet the collection still holds the
        // record, so the row has to stay hidden beyond that point.
        QCOMPARE(dashboard.rows()->rowCount(), 2);

        f.cashbacks.deliver({cashback(3, 43, 1, QStringLiteral("2026-08-12T09:00:00")),
                             cashback(2, 42, 5, QStringLiteral("2026-08-10T09:00:00"))});
        QCOMPARE(dashboard.rows()->rowCount(), 2);
        // The collection has now dropped the record, so the total falls to 1 + 5 = 6.
        QCOMPARE(dashboard.runningTotalText(), QStringLiteral("6.00"));
    }

    void failedDeletionBringsTheRowBack()
    {
        Fixture f;
        f.cashbacks.deliver({cashback(1, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        CashbackDashboardPageState &dashboard = f.open();
        dashboard.chooseRow(0);
        dashboard.deleteChosen();
        // Emptiness goes by the visible rows: the collection still holds the record whose row is
        // hidden.
        QVERIFY(dashboard.isEmpty());
        f.removal.fail(AppError::connection(QStringLiteral("Connection refused")));
        QTRY_COMPARE(f.lastMessage(), QStringLiteral("删除失败: Connection refused"));
        // The row returns without a new delivery; the failure alone ends the hiding.
        QCOMPARE(dashboard.rows()->rowCount(), 1);
        QVERIFY(!dashboard.isEmpty());
    }

    void nothingIsDeletedWithoutAChoice()
    {
        Fixture f;
        // The only record has no id, so there is nothing the backend could be asked to delete.
        f.cashbacks.deliver({cashback(std::nullopt, 41, 3, QStringLiteral("2026-08-02T09:00:00"))});
        CashbackDashboardPageState &dashboard = f.open();
        QVERIFY(!dashboard.rows()->rows().first().deletable());
        dashboard.deleteChosen(); // no row chosen
        dashboard.chooseRow(0); // a record the backend has not stored cannot be deleted
        dashboard.deleteChosen();
        // The list has one row, so 5 is out of range and must leave nothing chosen.
        dashboard.chooseRow(5);
        dashboard.deleteChosen();
        QVERIFY(f.deleted.isEmpty());
        QCOMPARE(dashboard.rows()->rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCashbackDashboard)
#include "tst_cashback_dashboard.moc"
