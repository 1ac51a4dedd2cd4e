#include "pending_call.h"

#include "features/import/view/import_booking_state.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A backend that writes one transaction per request, each request finished by the test, and
// asks between two whether to stop.
struct FakeBank
{
    PendingCall request;
    std::optional<AppError> failure;
    bool refreshFails = false;
    int stopped = 0;
    int refreshes = 0;
    int restarts = 0;
};

QCoro::Task<bool> book(FakeBank *bank, int count, std::function<void(int)> progress, std::function<bool()> stop)
{
    for (int written = 0; written < count; ++written) {
        co_await bank->request.wait();
        if (stop()) {
            ++bank->stopped;
            co_return false;
        }
        progress(written + 1);
    }
    if (bank->failure)
        throw *bank->failure;
    co_return true;
}

QCoro::Task<> refresh(FakeBank *bank)
{
    ++bank->refreshes;
    if (bank->refreshFails)
        throw AppError::connection(QStringLiteral("离线"));
    co_return;
}

std::unique_ptr<ImportBookingState> bookingOver(FakeBank *bank)
{
    ImportBookingState::Services services;
    services.book = [bank](QString, QList<TransactionModel> transactions, std::function<void(int)> progress,
                           std::function<bool()> stop) {
        return book(bank, static_cast<int>(transactions.size()), std::move(progress), std::move(stop));
    };
    services.refreshAllCaches = [bank] { return refresh(bank); };
    services.restartCollections = [bank] { ++bank->restarts; };
    return std::make_unique<ImportBookingState>(services);
}

QList<TransactionModel> threeTransactions()
{
    QList<TransactionModel> transactions;
    for (int i = 1; i <= 3; ++i)
        transactions.append(
            TransactionModel({.fromAccount = 1, .amount = 10.0 * i, .type = QStringLiteral("expense")}));
    return transactions;
}

// Lets the next request of the fake through once the booking waits for it.
void finishRequest(FakeBank &bank, int number)
{
    QTRY_COMPARE(bank.request.calls, number);
    bank.request.finish();
}

} // namespace

class TestImportBookingState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // How a booking of three rows ends: its progress on the way, which of the three endings it
    // reports, and whether the ledger's collections are restarted (only after a booking).
    void endings_data()
    {
        QTest::addColumn<int>("cancelAfter"); // the request after which the user cancels; 0: never
        QTest::addColumn<QString>("failure"); // what the backend throws at the end
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("restarts");

        QTest::newRow("booked") << 0 << QString() << false << "booked" << 1;
        QTest::newRow("booked, the caches not refreshed") << 0 << QString() << true << "booked" << 1;
        QTest::newRow("cancelled after the first request") << 1 << QString() << false << "cancelled" << 0;
        QTest::newRow("refused by the backend") << 0 << "余额不足" << false << "failed" << 0;
    }
    void endings()
    {
        QFETCH(int, cancelAfter);
        QFETCH(QString, failure);
        QFETCH(bool, refreshFails);
        QFETCH(QString, ending);
        QFETCH(int, restarts);

        FakeBank bank;
        if (!failure.isEmpty())
            bank.failure = AppError::backend(failure);
        bank.refreshFails = refreshFails;
        const std::unique_ptr<ImportBookingState> booking = bookingOver(&bank);
        QSignalSpy booked(booking.get(), &ImportBookingState::booked);
        QSignalSpy cancelled(booking.get(), &ImportBookingState::cancelled);
        QSignalSpy failed(booking.get(), &ImportBookingState::failed);

        booking->start(QStringLiteral("batch"), threeTransactions());
        QCOMPARE(booking->progress(), 0.0);
        QCOMPARE(booking->progressText(), QStringLiteral("已写入 0 / 3 笔"));
        for (int request = 1; request <= 3; ++request) {
            finishRequest(bank, request);
            // The request after a cancel finds it and stops.
            if (cancelAfter > 0 && request > cancelAfter)
                break;
            QTRY_COMPARE(booking->progress(), request / 3.0);
            if (request == cancelAfter) {
                booking->cancel();
                QVERIFY(booking->cancelling());
                QCOMPARE(booking->progressText(), QStringLiteral("正在取消…"));
            }
        }
        QTRY_COMPARE(booked.size() + cancelled.size() + failed.size(), 1);

        QCOMPARE(booked.size(), ending == QLatin1String("booked") ? 1 : 0);
        QCOMPARE(cancelled.size(), ending == QLatin1String("cancelled") ? 1 : 0);
        QCOMPARE(failed.size(), ending == QLatin1String("failed") ? 1 : 0);
        if (!booked.isEmpty())
            QCOMPARE(booked.at(0).at(0).toInt(), 3);
        if (!failed.isEmpty())
            QCOMPARE(failed.at(0).at(0).toString(), failure);
        QCOMPARE(bank.refreshes, restarts);
        QCOMPARE(bank.restarts, restarts);
        // Back to the preview (or away): no cancel is left pending for the next booking.
        QVERIFY(!booking->cancelling());
    }

    // A second booking after a cancelled one starts from nothing.
    void startsAfreshAfterACancel()
    {
        FakeBank bank;
        const std::unique_ptr<ImportBookingState> booking = bookingOver(&bank);
        QSignalSpy cancelled(booking.get(), &ImportBookingState::cancelled);
        booking->start(QStringLiteral("first"), threeTransactions());
        finishRequest(bank, 1);
        QTRY_COMPARE(booking->progressText(), QStringLiteral("已写入 1 / 3 笔"));
        booking->cancel();
        finishRequest(bank, 2);
        QTRY_COMPARE(cancelled.size(), 1);

        QSignalSpy booked(booking.get(), &ImportBookingState::booked);
        QList<TransactionModel> one = threeTransactions().mid(0, 1);
        booking->start(QStringLiteral("second"), one);
        QCOMPARE(booking->progressText(), QStringLiteral("已写入 0 / 1 笔"));
        finishRequest(bank, 3);
        QTRY_COMPARE(booked.size(), 1);
        QCOMPARE(booked.at(0).at(0).toInt(), 1);
        QCOMPARE(booking->progress(), 1.0);
    }

    // The screen goes while rows are being written: the booking stops at the next request and
    // nothing is left booked or restarted.
    void stopsWhenItGoes()
    {
        FakeBank bank;
        std::unique_ptr<ImportBookingState> booking = bookingOver(&bank);
        booking->start(QStringLiteral("batch"), threeTransactions());
        finishRequest(bank, 1);
        QTRY_COMPARE(booking->progress(), 1 / 3.0);
        booking.reset();
        finishRequest(bank, 2);
        QTRY_COMPARE(bank.stopped, 1);
        QCOMPARE(bank.restarts, 0);
    }
};

QTEST_GUILESS_MAIN(TestImportBookingState)
#include "tst_import_booking_state.moc"
