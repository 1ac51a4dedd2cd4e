/*
 * Fills in the form at /add_investment by typing and clicking, then checks either what was stored
 * or which error shows. Each test gets its own harness, and init has already walked it from the
 * overview to the form. One test saves and reads the result back through the investments provider;
 * the other is refused and has to stay on the form.
 */
#include "asset_ui_helpers.h"

#include "features/investment/controller/investments_provider.h"

using namespace AssetUi;

// The investment editor in the real window against the embedded backend.
class TestInvestmentEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(openOverview(*h));
        QVERIFY(h->click(QStringLiteral("investmentTab")));
        QVERIFY(h->click(QStringLiteral("addButton")));
        // The route is polled for, so a test starts typing only once the form's location is
        // reached.
        QTRY_COMPARE(h->location(), QStringLiteral("/add_investment"));
    }
    void cleanup() { h.reset(); }

    // A wealth product hides the code and shares fields but still stores what they hold; an
    // empty current value stores the cost.
    void wealthProductKeepsHiddenFieldsAndTakesTheCost()
    {
        // The code field has to be seen first, or its absence after the change of type would prove
        // nothing.
        QVERIFY(h->waitFor(QStringLiteral("fundCodeField")));
        QVERIFY(h->type(QStringLiteral("fundCodeFieldInput"), QStringLiteral("110011")));
        QVERIFY(h->click(QStringLiteral("investmentTypeBox")));
        QVERIFY(h->click(QStringLiteral("typeOption_2")));
        QTRY_VERIFY(!h->find(QStringLiteral("fundCodeField")));
        QVERIFY(!h->find(QStringLiteral("sharesField")));

        QVERIFY(h->type(QStringLiteral("investmentNameFieldInput"), QStringLiteral("招银理财")));
        QVERIFY(h->type(QStringLiteral("investmentCostFieldInput"), QStringLiteral("1000")));
        QVERIFY(h->click(QStringLiteral("saveInvestmentButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));

        // No current value was typed, so a total of 1000.00 can only come from the cost.
        QVERIFY(waitForText(*h, QStringLiteral("investmentTotalText"), QStringLiteral("\uFFE51000.00")));
        const QList<InvestmentModel> stored = h->root().container()->investmentsProvider()->value();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().type(), QStringLiteral("financial_product"));
        QCOMPARE(stored.first().currentValue(), 1000.0);
        // The code was typed before the type was switched and is stored although its field was
        // gone when saving.
        QCOMPARE(stored.first().fundCode(), std::optional<QString>(QStringLiteral("110011")));
    }

    void invalidValueKeepsTheEditorOpen()
    {
        QVERIFY(h->type(QStringLiteral("investmentNameFieldInput"), QStringLiteral("沪深300")));
        QVERIFY(h->type(QStringLiteral("investmentCostFieldInput"), QStringLiteral("5000")));
        // Name and cost are filled in properly, so the text abc alone holds up the save.
        QVERIFY(h->type(QStringLiteral("currentValueFieldInput"), QStringLiteral("abc")));
        QVERIFY(h->click(QStringLiteral("saveInvestmentButton")));
        QVERIFY(waitForText(*h, QStringLiteral("currentValueFieldError"), QStringLiteral("无效数字")));
        QCOMPARE(h->location(), QStringLiteral("/add_investment"));
    }
};

QTEST_MAIN(TestInvestmentEditor)
#include "tst_investment_editor.moc"
