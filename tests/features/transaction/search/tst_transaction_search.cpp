/*
 * Checks that TransactionSearch keeps its index in step with a transaction list and an account
 * list that change while it lives. Fake collections deliver the lists, and the search rebuilds its
 * index afterwards, which the tests wait for through isCurrent(). Until then it answers from the
 * earlier index, so results are positions in indexedTransactions() and not in the newest list.
 * Account names take another path and apply as soon as they are delivered.
 */
#include "features/transaction/search/transaction_search.h"

#include "fake_collection.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Positions = QList<qsizetype>;

// Only the note and the paying account vary. The category and the rest are fixed, so a difference
// in the results comes from one of those two.
TransactionModel expense(const QString &note, qint64 from = 1)
{
    return TransactionModel({.fromAccount = from,
                             .amount = 10,
                             .type = QStringLiteral("expense"),
                             .category = QStringLiteral("餐饮"),
                             .description = note,
                             .time = RecordTime(QDateTime(QDate(2024, 3, 1), QTime(12, 0)))});
}

AccountModel account(qint64 id, const QString &name)
{
    return AccountModel({.id = id, .name = name, .type = QStringLiteral("default")});
}

} // namespace

class TestTransactionSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheTransactions();
    void takesRenamedAccountsAtOnce();
    void buildsAgainAfterAChangeDuringABuild();
    void tagsComeFromTheHook();
};

void TestTransactionSearch::followsTheTransactions()
{
    FakeCollection<TransactionModel> transactions;
    FakeCollection<AccountModel> accounts;
    accounts.deliver({account(1, "支付宝")});
    TransactionSearch search(transactions.source(), accounts.source());
    QSignalSpy rebuilt(&search, &TransactionSearch::indexChanged);

    transactions.deliver({expense("星巴克咖啡"), expense("午饭")});
    // The build finishes later, while the event loop runs, so the check is repeated until it holds
    // or times out.
    QTRY_VERIFY(search.isCurrent());
    QCOMPARE(search.search(u"咖啡"), Positions{0});
    // The letters are the pinyin initials of the name of account 1, from which both expenses are
    // paid, so both are found though neither note has them.
    QCOMPARE(search.search(u"zfb"), (Positions{0, 1}));

    // The new entry goes in front and moves the coffee from position 0 to 1, which makes an answer
    // from the old index visible.
    transactions.deliver({expense("晚饭"), expense("星巴克咖啡"), expense("午饭")});
    // Checked before the event loop runs again, so the new build cannot have been taken over yet.
    QVERIFY(!search.isCurrent());
    // Until the new index is there, the positions are those of the list indexed before.
    QCOMPARE(search.search(u"咖啡"), Positions{0});
    QCOMPARE(search.indexedTransactions().size(), qsizetype(2));
    QTRY_VERIFY(search.isCurrent());
    QCOMPARE(search.search(u"咖啡"), Positions{1});
    QCOMPARE(search.indexedTransactions().size(), qsizetype(3));
    // One signal for each finished build: two deliveries, two builds.
    QCOMPARE(rebuilt.size(), 2);
}

void TestTransactionSearch::takesRenamedAccountsAtOnce()
{
    FakeCollection<TransactionModel> transactions;
    FakeCollection<AccountModel> accounts;
    accounts.deliver({account(1, "支付宝"), account(2, "现金")});
    transactions.deliver({expense("午饭", 1), expense("晚饭", 2)});
    TransactionSearch search(transactions.source(), accounts.source());
    QTRY_VERIFY(search.isCurrent());

    accounts.deliver({account(1, "微信"), account(2, "现金")});
    // Asked directly after the delivery, with no waiting: the new name must be found at once, and
    // the old one below must be gone.
    QCOMPARE(search.search(u"@wx"), Positions{0});
    QCOMPARE(search.search(u"@zfb"), Positions{});
}

void TestTransactionSearch::buildsAgainAfterAChangeDuringABuild()
{
    FakeCollection<TransactionModel> transactions;
    FakeCollection<AccountModel> accounts;
    TransactionSearch search(transactions.source(), accounts.source());

    // Two deliveries with no event loop run between them, so the second arrives before the first
    // build is taken over. The search must end with the second list and not settle for the first.
    transactions.deliver({expense("午饭")});
    transactions.deliver({expense("午饭"), expense("机票")});
    QTRY_VERIFY(search.isCurrent());
    QCOMPARE(search.indexedTransactions().size(), qsizetype(2));
    // Matches by pinyin initials a note that only the second list has.
    QCOMPARE(search.search(u"jp"), Positions{1});
}

void TestTransactionSearch::tagsComeFromTheHook()
{
    FakeCollection<TransactionModel> transactions;
    FakeCollection<AccountModel> accounts;
    // The hook returns one tag list for each transaction, in the same order. An untagged one needs
    // its empty list too, or later tags would move to the wrong transaction.
    const auto tagsOf = [](const QList<TransactionModel> &list) {
        QList<QStringList> tags;
        for (const TransactionModel &transaction : list)
            tags.append(transaction.description() == QStringLiteral("机票") ? QStringList{"出差"} : QStringList());
        return tags;
    };
    transactions.deliver({expense("午饭"), expense("机票")});
    // The transactions were delivered before the search existed, so it must also index what its
    // source already holds.
    TransactionSearch search(transactions.source(), accounts.source(), tagsOf);
    QTRY_VERIFY(search.isCurrent());
    QCOMPARE(search.search(u"#cc"), Positions{1});
}

QTEST_MAIN(TestTransactionSearch)
#include "tst_transaction_search.moc"
