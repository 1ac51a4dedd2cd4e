#include "ledger_fixture.h"

#include "core/state/snapshot_keys.h"
#include "features/account/repository/account_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList snapshotKeys{SnapshotKeys::transactions, SnapshotKeys::accounts, SnapshotKeys::budgets,
                               SnapshotKeys::cashbacks, SnapshotKeys::investments};
const QStringList tables{u"cashback_records"_s, u"transactions"_s, u"budgets"_s, u"investments"_s, u"accounts"_s};
const QString otherKey = u"custom_expense_categories"_s; // kept by the reset

void storeEveryKey(PreferencesStore &store)
{
    for (const QString &key : snapshotKeys)
        awaitOrFail(store.setString(key, u"[]"_s));
    awaitOrFail(store.setStringList(otherKey, {u"宠物"_s}));
}

QStringList storedKeys(PreferencesStore &store)
{
    QStringList present;
    for (const QString &key : snapshotKeys) {
        if (awaitOrFail(store.getString(key)))
            present.append(key);
    }
    if (awaitOrFail(store.getStringList(otherKey)))
        present.append(otherKey);
    return present;
}

// One row of the user in each of the five tables.
void fillEveryTable(LedgerFixture &fixture)
{
    const qint64 account = fixture.addAccount(u"现金"_s, 10);
    fixture.addBudget(account, u"2026-08"_s, 0);
    const qint64 expense = fixture.insertRow(u"transactions"_s, {{u"from_account"_s, account},
                                                                 {u"amount"_s, 3.0},
                                                                 {u"type"_s, u"expense"_s},
                                                                 {u"time"_s, u"2026-08-14T09:00:00.000"_s}});
    fixture.insertRow(u"cashback_records"_s, {{u"expense_transaction_id"_s, expense},
                                              {u"cashback_amount"_s, 1.0},
                                              {u"receive_account"_s, account},
                                              {u"time"_s, u"2026-08-15T09:00:00.000"_s}});
    fixture.insertRow(u"investments"_s, {{u"name"_s, u"沪深300"_s},
                                         {u"type"_s, u"fund"_s},
                                         {u"cost"_s, 100.0},
                                         {u"current_value"_s, 101.0},
                                         {u"update_time"_s, u"2026-08-15T09:00:00.000"_s}});
}

QList<qsizetype> rowCounts(LedgerFixture &fixture)
{
    QList<qsizetype> counts;
    for (const QString &table : tables)
        counts.append(fixture.rows(table).size());
    return counts;
}

} // namespace

class AccountRepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accountWritesReachTheTable();
    void updateWithoutIdSendsNothing();
    void clearLocalCacheRemovesOnlySnapshots_data();
    void clearLocalCacheRemovesOnlySnapshots();
    void resetDeletesTheUsersRowsInOrder();
    void resetWithoutSessionDeletesNothing();
    void resetStepThatDoesNotAnswerTimesOut();
};

void AccountRepositoryTest::accountWritesReachTheTable()
{
    LedgerFixture fixture;
    AccountRepository repository(&fixture.client(), &fixture.store());

    const qint64 id = awaitOrFail(repository.createAccount(AccountModel({.name = u"招商银行"_s, .type = u"default"_s, .balance = 80})));
    QJsonArray rows = fixture.rows(u"accounts"_s);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][u"id"_s].toInteger(), id);
    QCOMPARE(rows[0][u"name"_s].toString(), u"招商银行"_s);

    const AccountModel edited({.id = id, .name = u"招行储蓄卡"_s, .type = u"bank"_s, .balance = 95.5, .currency = u"USD"_s});
    QVERIFY(awaitOrFail(repository.updateAccount(edited)));
    QCOMPARE(AccountModel::fromJson(fixture.rows(u"accounts"_s)[0].toObject()).toJson(), edited.toJson());

    // The account's budgets go with it; its transactions stay.
    fixture.addBudget(id, u"2026-08"_s, 0);
    fixture.insertRow(u"transactions"_s, {{u"from_account"_s, id}, {u"amount"_s, 3.0}, {u"type"_s, u"expense"_s},
                                          {u"time"_s, u"2026-08-14T09:00:00.000"_s}});
    QCOMPARE(awaitOrFail(repository.deleteAccount(id)), id);
    QVERIFY(fixture.rows(u"accounts"_s).isEmpty());
    QVERIFY(fixture.rows(u"budgets"_s).isEmpty());
    QCOMPARE(fixture.rows(u"transactions"_s).size(), 1);
}

void AccountRepositoryTest::updateWithoutIdSendsNothing()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    QVERIFY(!awaitOrFail(repository.updateAccount(AccountModel({.name = u"现金"_s, .type = u"default"_s}))));
    QCOMPARE(fixture.proxy().requestLines().size(), requestsBefore);
}

void AccountRepositoryTest::clearLocalCacheRemovesOnlySnapshots_data()
{
    QTest::addColumn<bool>("withSnapshots");
    QTest::newRow("every snapshot stored") << true;
    QTest::newRow("none stored") << false;
}

void AccountRepositoryTest::clearLocalCacheRemovesOnlySnapshots()
{
    QFETCH(bool, withSnapshots);
    LedgerFixture fixture;
    AccountRepository repository(&fixture.client(), &fixture.store());
    if (withSnapshots)
        storeEveryKey(fixture.store());
    else
        awaitOrFail(fixture.store().setStringList(otherKey, {u"宠物"_s}));

    awaitOrFail(repository.clearLocalCache());
    QCOMPARE(storedKeys(fixture.store()), QStringList{otherKey});
}

void AccountRepositoryTest::resetDeletesTheUsersRowsInOrder()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    fillEveryTable(fixture);
    storeEveryKey(fixture.store());
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    awaitOrFail(repository.resetAllUserData());

    QStringList sent;
    for (const QByteArray &line : fixture.proxy().requestLines().mid(requestsBefore))
        sent.append(QString::fromLatin1(line));
    QStringList expected;
    for (const QString &table : tables)
        expected.append(u"DELETE /rest/v1/%1?user_id=eq.%2 HTTP/1.1"_s.arg(table, fixture.userId()));
    QCOMPARE(sent, expected);
    QCOMPARE(rowCounts(fixture), QList<qsizetype>(5, 0));
    QCOMPARE(storedKeys(fixture.store()), QStringList{otherKey});
}

void AccountRepositoryTest::resetWithoutSessionDeletesNothing()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    storeEveryKey(fixture.store());
    awaitOrFail(fixture.client().auth().signOut());
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    const std::optional<AppError> error = awaitFailure(repository.resetAllUserData());

    QVERIFY(error);
    QCOMPARE(error->message(), u"用户未登录，无法重置财务数据"_s);
    QVERIFY(!error->isConnectionFailure());
    QCOMPARE(fixture.proxy().requestLines().size(), requestsBefore);
    QCOMPARE(storedKeys(fixture.store()).size(), snapshotKeys.size() + 1);
}

void AccountRepositoryTest::resetStepThatDoesNotAnswerTimesOut()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    fillEveryTable(fixture);
    storeEveryKey(fixture.store());
    fixture.proxy().setRule([](const QByteArray &line) {
        return line.startsWith("DELETE /rest/v1/budgets?") ? InterceptingProxy::Action::Stall
                                                          : InterceptingProxy::Action::Forward;
    });

    QElapsedTimer clock;
    clock.start();
    const std::optional<AppError> error = awaitFailure(repository.resetAllUserData());

    QVERIFY(error);
    QCOMPARE(error->kind(), AppError::Kind::Timeout);
    QVERIFY(error->isConnectionFailure());
    // The step's own 8-second limit (a coarse timer may fire a little early), not the
    // transport's longer idle limit.
    QVERIFY2(clock.elapsed() > 7000 && clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    fixture.proxy().setRule({});
    // Cashback records and transactions are gone; budgets, investments and accounts remain.
    QCOMPARE(rowCounts(fixture), (QList<qsizetype>{0, 0, 1, 1, 1}));
    QCOMPARE(storedKeys(fixture.store()).size(), snapshotKeys.size() + 1);
}

QTEST_GUILESS_MAIN(AccountRepositoryTest)
#include "tst_account_repository.moc"
