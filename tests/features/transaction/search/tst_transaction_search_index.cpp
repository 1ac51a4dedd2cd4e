/*
 * Checks which transactions TransactionSearchIndex finds for a query, over one fixed list of
 * eight. The index is built from the transactions, a map of account names and a list of tags; a
 * parsed query then gives the positions of the matches in ascending order. Further tests replace
 * the account names of a finished index and build one on a worker. The expected positions refer to
 * the order in ledger(), so inserting an entry there shifts the results that follow.
 */
#include "features/transaction/search/transaction_search_index.h"

#include "await_result.h"

#include <QtTest>

namespace {

using Positions = QList<qsizetype>;

RecordTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return RecordTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

TransactionModel expense(double amount, const QString &category, std::optional<QString> note, qint64 from,
                         RecordTime time)
{
    return TransactionModel({.fromAccount = from,
                             .amount = amount,
                             .type = QStringLiteral("expense"),
                             .category = category,
                             .description = std::move(note),
                             .time = time});
}

// Eight transactions over three named accounts and one whose name is unknown. The amounts and
// times sit on the borders of the queries below (35.5 beside 35.55, 23:59 on the last day of a
// month beside 00:00 on the first of the next).
QList<TransactionModel> ledger()
{
    // Positions 0 to 7 in this order are what the expected lists name. The last amount, 0.1 + 0.2,
    // is not exactly 0.3 as a double and yet must be found as 30 cents.
    return {
        expense(35.5, "餐饮", "星巴克咖啡", 1, at(2024, 3, 15)),
        expense(35.55, "餐饮", "午饭", 3, at(2024, 3, 31, 23, 59)),
        expense(100, "交通", "打车去机场 Taxi", 2, at(2024, 4, 1, 0, 0)),
        TransactionModel({.toAccount = 2,
                          .amount = 2024,
                          .type = QStringLiteral("income"),
                          .category = QStringLiteral("工资"),
                          .time = at(2023, 6, 30)}),
        TransactionModel({.fromAccount = 2,
                          .toAccount = 1,
                          .amount = 200,
                          .type = QStringLiteral("transfer"),
                          .category = QStringLiteral("转账"),
                          .description = QStringLiteral("还信用卡"),
                          .time = at(2024, 2, 29)}),
        expense(500, "购物", "在支付宝买的书", 3, at(2024, 5, 1)),
        expense(19.99, "餐饮", std::nullopt, 9, at(2024, 1, 10)),
        expense(0.1 + 0.2, "其他", "COFFEE", 3, at(2025, 1, 1, 0, 0)),
    };
}

QHash<qint64, QString> accountNames()
{
    // Account 9, which pays for position 6, is left out on purpose for the tests: that entry must
    // be found by its other fields without a name.
    return {{1, QStringLiteral("支付宝")}, {2, QStringLiteral("招商银行")}, {3, QStringLiteral("现金")}};
}

QList<QStringList> tags()
{
    // Goes by position and is shorter than the ledger: 0 has no tags, 1 has one, 2 has two, and
    // the entries after them count as untagged.
    return {{}, {QStringLiteral("出差")}, {QStringLiteral("出差"), QStringLiteral("Work")}};
}

} // namespace

class TestTransactionSearchIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTransactions_data();
    void findsTransactions();
    void takesRenamedAccounts();
    void buildsOnWorker();
};

void TestTransactionSearchIndex::findsTransactions_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Positions>("found");

    // With no term to fail, every transaction matches.
    QTest::newRow("empty query") << "" << Positions{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("word in the note") << "咖啡" << Positions{0};
    QTest::newRow("word of any case") << "Coffee" << Positions{7};
    QTest::newRow("Latin word inside mixed text") << "taxi" << Positions{2};
    QTest::newRow("word in the category") << "餐饮" << Positions{0, 1, 6};
    QTest::newRow("category by initials") << "cy" << Positions{0, 1, 6};
    QTest::newRow("category by syllables") << "canyin" << Positions{0, 1, 6};
    QTest::newRow("note by initials") << "dc" << Positions{2};
    // Account 2 pays at positions 2 and 4 and receives at 3, so both sides of a transaction are
    // searched.
    QTest::newRow("word in either account's name") << "招商" << Positions{2, 3, 4};
    // Position 0 is paid from account 1 and 4 goes into it, while 5 has the account's name only in
    // its note.
    QTest::newRow("account or note by pinyin") << "zfb" << Positions{0, 4, 5};
    QTest::newRow("account by whole pinyin") << "xianjin" << Positions{1, 5, 7};
    QTest::newRow("word in a tag") << "出差" << Positions{1, 2};
    QTest::newRow("word found nowhere") << "zzz" << Positions{};

    // The mark limits the search to account names, so position 5, found above through its note,
    // drops out.
    QTest::newRow("account only, not the note") << "@zfb" << Positions{0, 4};
    QTest::newRow("account by substring") << "@银行" << Positions{2, 3, 4};
    QTest::newRow("tag") << "#出差" << Positions{1, 2};
    QTest::newRow("tag by pinyin") << "#cc" << Positions{1, 2};
    QTest::newRow("tag of any case") << "#WORK" << Positions{2};
    // The word is in the note of position 1, but a marked term looks at tags only.
    QTest::newRow("note is not a tag") << "#午饭" << Positions{};

    // 35.5 is 3550 cents, and its neighbour 35.55 is 3555, so it must not be found.
    QTest::newRow("exact amount by the cent") << "35.5" << Positions{0};
    QTest::newRow("amount that is a sum of doubles") << "0.3" << Positions{7};
    QTest::newRow("range includes both ends") << "100-200" << Positions{2, 4};
    QTest::newRow("more than excludes the bound") << ">500" << Positions{3};
    QTest::newRow("at least includes it") << ">=500" << Positions{3, 5};
    // Finds 19.99 and the sum near 0.3. The next amount up is 35.5.
    QTest::newRow("less than") << "<20" << Positions{6, 7};

    // Position 1 is at 23:59 on 31 March and still belongs to the month. Position 2, one minute
    // later, is already in April.
    QTest::newRow("month includes its last minute") << "2024-03" << Positions{0, 1};
    QTest::newRow("range of months") << "2024-03..2024-04" << Positions{0, 1, 2};
    QTest::newRow("leap day") << "2024-02-29" << Positions{4};
    // Position 3 is dated 2023 and comes in only through its amount of 2024. Position 7 matches
    // neither way, being dated 2025 with an amount of 0.3.
    QTest::newRow("year, or an amount of that many yuan") << "2024" << Positions{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("another year") << "2025" << Positions{7};

    // The category gives 0, 1 and 6, and the amount then rules out 6 with its 19.99.
    QTest::newRow("every term must hold") << "cy >30" << Positions{0, 1};
    QTest::newRow("three kinds of term") << "cy 2024-03 午饭" << Positions{1};
    // Account 3 gives 1, 5 and 7, and of these only 5 has the amount 500.
    QTest::newRow("account and amount") << "xianjin 500" << Positions{5};
}

void TestTransactionSearchIndex::findsTransactions()
{
    QFETCH(QString, query);
    QFETCH(Positions, found);

    const TransactionSearchIndex index = TransactionSearchIndex::build(ledger(), accountNames(), tags());
    QCOMPARE(index.search(TransactionQuery::parse(query)), found);
}

void TestTransactionSearchIndex::takesRenamedAccounts()
{
    TransactionSearchIndex index = TransactionSearchIndex::build(ledger(), accountNames());
    // The new map replaces the old one as a whole. Account 3 is missing from it, so its former
    // name must find nothing any more.
    index.setAccountNames({{1, QStringLiteral("微信")}, {2, QStringLiteral("招商银行")}});

    // Positions 0 and 4 no longer match, as account 1 has a new name. Position 5 stays, because
    // its note still holds the old one.
    QCOMPARE(index.search(TransactionQuery::parse(u"zfb")), Positions{5});
    QCOMPARE(index.search(TransactionQuery::parse(u"@wx")), (Positions{0, 4}));
    QCOMPARE(index.search(TransactionQuery::parse(u"xianjin")), Positions{});
}

void TestTransactionSearchIndex::buildsOnWorker()
{
    // The arguments are the same as for the direct build, so the worker must give an index that
    // finds the same entries.
    const auto built = awaitResult(TransactionSearchIndex::buildOnWorker(ledger(), accountNames(), tags()));
    const auto *index = std::get_if<TransactionSearchIndex>(&built);
    QVERIFY(index);
    QCOMPARE(index->size(), qsizetype(8));
    // The tag gives 1 and 2, the category 0, 1 and 6, so only 1 is in both. This shows that tags
    // and pinyin are also in an index built on the worker.
    QCOMPARE(index->search(TransactionQuery::parse(u"#cc cy")), Positions{1});
}

QTEST_MAIN(TestTransactionSearchIndex)
#include "tst_transaction_search_index.moc"
