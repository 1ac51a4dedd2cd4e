/*
 * Drives the asset overview with two fake collections that deliver or fail on the test's command,
 * then reads its status, error text, totals and net worth. The overview gets each collection
 * together with a callable that returns the list as it is at the time of the call. One test walks
 * through combinations of loading, failed and delivered sources, the other delivers repeatedly and
 * follows the amounts. Nothing waits between a delivery and the checks, so a change must be
 * visible as soon as deliver or fail returns.
 */
#include "features/asset/controller/asset_overview_provider.h"

#include "fake_collection.h"

#include <QTest>

namespace {

AccountModel account(double balance)
{
    return AccountModel({.name = QStringLiteral("现金"), .type = QStringLiteral("default"), .balance = balance});
}

// Only the current value counts in the totals below; the cost is there to show that it is left
// out.
InvestmentModel holding(double cost, double currentValue)
{
    return InvestmentModel({.name = QStringLiteral("沪深300"),
                            .type = QStringLiteral("fund"),
                            .cost = cost,
                            .currentValue = currentValue});
}

// Members are built in declaration order and destroyed in reverse, so the collections exist before
// the overview takes their addresses and outlive it. The lambdas capture this, so a fixture must
// stay where it was built.
struct Fixture
{
    FakeCollection<AccountModel> accounts;
    FakeCollection<InvestmentModel> investments;
    AssetOverviewProvider overview{{&accounts, [this] { return accounts.list; }},
                                   {&investments, [this] { return investments.list; }}};
};

} // namespace

class TestAssetOverviewProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the overview shows for each combination of its sources' states before and after
    // lists arrive. "-" leaves a source loading.
    void followsTheCollections_data()
    {
        QTest::addColumn<QString>("accountsState");
        QTest::addColumn<QString>("investmentsState");
        QTest::addColumn<ObservableState::Status>("status");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<double>("cashTotal");
        QTest::addColumn<double>("investmentTotal");

        using S = ObservableState::Status;
        QTest::newRow("both loading") << "-"
                                      << "-" << S::Loading << "" << 0.0 << 0.0;
        // An error outranks a source that is still loading, whichever of the two sources it comes
        // from.
        QTest::newRow("accounts in error, investments loading") << "error:账户表不可用"
                                                                << "-" << S::Error << "账户表不可用" << 0.0 << 0.0;
        QTest::newRow("investments in error, accounts loading")
            << "-"
            << "error:投资表不可用" << S::Error << "投资表不可用" << 0.0 << 0.0;
        // The investments fail last in this row, yet the accounts' text is shown: the order of the
        // sources decides, not the order of the failures.
        QTest::newRow("both in error: the accounts' error")
            << "error:账户表不可用"
            << "error:投资表不可用" << S::Error << "账户表不可用" << 0.0 << 0.0;
        // One delivered list is enough for Data. The other side counts as zero, so the net worth
        // is 250.5 + 0.
        QTest::newRow("accounts arrive, investments loading") << "data"
                                                              << "-" << S::Data << "" << 250.5 << 0.0;
        QTest::newRow("investments arrive, accounts loading") << "-"
                                                              << "data" << S::Data << "" << 0.0 << 1950.0;
        // Delivered data outranks the other source's error, and the error text stays empty.
        QTest::newRow("accounts arrive, investments in error") << "data"
                                                               << "error:投资表不可用" << S::Data << "" << 250.5 << 0.0;
        QTest::newRow("both arrive") << "data"
                                     << "data" << S::Data << "" << 250.5 << 1950.0;
    }
    void followsTheCollections()
    {
        QFETCH(QString, accountsState);
        QFETCH(QString, investmentsState);
        QFETCH(ObservableState::Status, status);
        QFETCH(QString, errorText);
        QFETCH(double, cashTotal);
        QFETCH(double, investmentTotal);

        Fixture f;
        // The generic parameters let one lambda serve both collections. A "-" matches neither
        // branch and leaves the source untouched, and mid(6) drops the six characters of "error:".
        auto apply = [](auto &collection, const QString &state, auto records) {
            if (state == QLatin1String("data"))
                collection.deliver(records);
            else if (state.startsWith(QLatin1String("error:")))
                collection.fail(state.mid(6));
        };
        // The balances add up to 300 - 49.5 = 250.5, so a negative balance lowers the cash total.
        // The current values below give 950 + 1000 = 1950, while their costs would give 1900.
        apply(f.accounts, accountsState, QList<AccountModel>{account(300), account(-49.5)});
        apply(f.investments, investmentsState, QList<InvestmentModel>{holding(1000, 950), holding(900, 1000)});

        QCOMPARE(f.overview.status(), status);
        QCOMPARE(f.overview.errorText(), errorText);
        QCOMPARE(f.overview.cashTotal(), cashTotal);
        QCOMPARE(f.overview.investmentTotal(), investmentTotal);
        QCOMPARE(f.overview.netWorth(), cashTotal + investmentTotal);
    }

    // The overview corrects itself as each collection delivers, and the emptied collections
    // after a reset bring every amount back to zero.
    void recomputesOnEveryDelivery()
    {
        Fixture f;
        f.accounts.deliver({account(2000)});
        QCOMPARE(f.overview.netWorth(), 2000.0);

        f.investments.deliver({holding(5000, 5230.5)});
        QCOMPARE(f.overview.value(), (AssetOverviewModel{2000, 5230.5}));

        // A delivery replaces the earlier list: 2000 + 10.25 is 2010.25, whereas appending would
        // give 4010.25.
        f.accounts.deliver({account(2000), account(10.25)});
        QCOMPARE(f.overview.cashTotal(), 2010.25);

        // An empty list is still a delivery, so the status stays Data with zero amounts and does
        // not go back to Loading.
        f.accounts.deliver({});
        f.investments.deliver({});
        QCOMPARE(f.overview.value(), (AssetOverviewModel{0, 0}));
        QCOMPARE(f.overview.status(), ObservableState::Status::Data);
    }
};

QTEST_GUILESS_MAIN(TestAssetOverviewProvider)
#include "tst_asset_overview_provider.moc"
