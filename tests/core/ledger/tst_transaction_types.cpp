/*
 * Checks two lookups that differ in how they treat a type they do not know. styleOf answers with a
 * null pointer, while shownStyleOf returns a reference and falls back to the income style, so a
 * list has something to draw. Each table row gives both expectations for one type text.
 */
#include "core/ledger/transaction_types.h"

#include <QtTest>

// The sign before a listed amount and the style a list draws a transaction in, for the three
// types and for a text the program does not know.
class TestTransactionTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownStyle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("drawnAs");
        QTest::addColumn<bool>("known");
        QTest::newRow("expense") << "expense"
                                 << "-"
                                 << "expense" << true;
        QTest::newRow("income") << "income"
                                << "+"
                                << "income" << true;
        // Shares the minus with an expense but keeps a style of its own.
        QTest::newRow("transfer leaves the account it is listed from") << "transfer"
                                                                       << "-"
                                                                       << "transfer" << true;
        QTest::newRow("unknown comes in like an income") << "refund"
                                                         << "+"
                                                         << "income" << false;
        QTest::newRow("empty") << ""
                               << "+"
                               << "income" << false;
        // Types are matched exactly: "Expense" is not folded to "expense" and so gets the plus of
        // an income.
        QTest::newRow("case matters") << "Expense"
                                      << "+"
                                      << "income" << false;
    }
    void shownStyle()
    {
        QFETCH(QString, type);
        QFETCH(QString, sign);
        QFETCH(QString, drawnAs);
        QFETCH(bool, known);
        const TransactionTypes::Style &style = TransactionTypes::shownStyleOf(type);
        QCOMPARE(style.sign, sign);
        QCOMPARE(style.type, drawnAs);
        // The fallback style looks like a real income, so only the null pointer reveals that the
        // type was unknown.
        QCOMPARE(TransactionTypes::styleOf(type) != nullptr, known);
    }
};

QTEST_GUILESS_MAIN(TestTransactionTypes)
#include "tst_transaction_types.moc"
