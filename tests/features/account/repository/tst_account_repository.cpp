/*
 * Runs AccountRepository against the backend and preferences store that LedgerFixture supplies:
 * account writes, clearing the cached snapshots and the reset of all user data. Results are read
 * back from the tables and the store, not taken from the repository's word. Tests that care about
 * the requests themselves route the client through a proxy, which records request lines and can
 * stall chosen ones. The reset tests share one rule: the tables are emptied in a fixed order and
 * the snapshots go only after the last deletion has succeeded.
 */
#include "ledger_fixture.h"

#include "core/state/snapshot_keys.h"
#include "features/account/repository/account_repository.h"

#include <QTest>

namespace {

// The keys that clearing the cache must remove. storedKeys reports them in this order.
const QStringList snapshotKeys{SnapshotKeys::transactions, SnapshotKeys::accounts, SnapshotKeys::budgets,
                               SnapshotKeys::cashbacks, SnapshotKeys::investments};
// The order is part of the test: it is the order in which the reset must send its deletions.
// Cashback records point at transactions, and transactions and budgets point at accounts, so rows
// that refer to others go before the rows they refer to. rowCounts uses the same order.
const QStringList tables{QStringLiteral("cashback_records"), QStringLiteral("transactions"), QStringLiteral("budgets"),
                         QStringLiteral("investments"), QStringLiteral("accounts")};
const QString otherKey = QStringLiteral("custom_expense_categories"); // kept by the reset

// Presence is what the tests look at, so an empty JSON array is enough as a snapshot. The extra
// key is a string list and needs its own setter and getter.
void storeEveryKey(PreferencesStore &store)
{
    for (const QString &key : snapshotKeys)
        awaitOrFail(store.setString(key, QStringLiteral("[]")));
    awaitOrFail(store.setStringList(otherKey, {QStringLiteral("宠物")}));
}

// A key counts as present when the store returns a value at all, even "[]". The fixed order lets
// callers compare the result with a plain list.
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
    // The account comes first because the budget, the transaction and the cashback record need its
    // id.
    const qint64 account = fixture.addAccount(QStringLiteral("现金"), 10);
    fixture.addBudget(account, QStringLiteral("2026-08"), 0);
    const qint64 expense = fixture.insertRow(QStringLiteral("transactions"),
                                             {{QStringLiteral("from_account"), account},
                                              {QStringLiteral("amount"), 3.0},
                                              {QStringLiteral("type"), QStringLiteral("expense")},
                                              {QStringLiteral("time"), QStringLiteral("2026-08-14T09:00:00.000")}});
    // Refers to both the expense and the account, so it can be inserted only after them.
    fixture.insertRow(QStringLiteral("cashback_records"),
                      {{QStringLiteral("expense_transaction_id"), expense},
                       {QStringLiteral("cashback_amount"), 1.0},
                       {QStringLiteral("receive_account"), account},
                       {QStringLiteral("time"), QStringLiteral("2026-08-15T09:00:00.000")}});
    fixture.insertRow(QStringLiteral("investments"),
                      {{QStringLiteral("name"), QStringLiteral("沪深300")},
                       {QStringLiteral("type"), QStringLiteral("fund")},
                       {QStringLiteral("cost"), 100.0},
                       {QStringLiteral("current_value"), 101.0},
                       {QStringLiteral("update_time"), QStringLiteral("2026-08-15T09:00:00.000")}});
}

// Position i of the result belongs to tables[i], so {0, 0, 1, 1, 1} means that cashback records
// and transactions are empty and the other three tables hold one row each.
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
    // The repository is handed pointers into the fixture, so the fixture is declared first and
    // outlives it.
    AccountRepository repository(&fixture.client(), &fixture.store());

    const qint64 id = awaitOrFail(repository.createAccount(
        AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("default"), .balance = 80})));
    QJsonArray rows = fixture.rows(QStringLiteral("accounts"));
    QCOMPARE(rows.size(), 1);
    // createAccount must return the id that the table gave the row, since the later update and
    // delete address the account by it.
    QCOMPARE(rows[0][QStringLiteral("id")].toInteger(), id);
    QCOMPARE(rows[0][QStringLiteral("name")].toString(), QStringLiteral("招商银行"));

    const AccountModel edited({.id = id,
                               .name = QStringLiteral("招行储蓄卡"),
                               .type = QStringLiteral("bank"),
                               .balance = 95.5,
                               .currency = QStringLiteral("USD")});
    QVERIFY(awaitOrFail(repository.updateAccount(edited)));
    // The stored row goes through the model and back, so columns that the model does not hold play
    // no part in the comparison.
    QCOMPARE(AccountModel::fromJson(fixture.rows(QStringLiteral("accounts"))[0].toObject()).toJson(), edited.toJson());

    // The account's budgets go with it; its transactions stay.
    fixture.addBudget(id, QStringLiteral("2026-08"), 0);
    fixture.insertRow(QStringLiteral("transactions"),
                      {{QStringLiteral("from_account"), id},
                       {QStringLiteral("amount"), 3.0},
                       {QStringLiteral("type"), QStringLiteral("expense")},
                       {QStringLiteral("time"), QStringLiteral("2026-08-14T09:00:00.000")}});
    // The deletion reports the id of the account that was removed.
    QCOMPARE(awaitOrFail(repository.deleteAccount(id)), id);
    QVERIFY(fixture.rows(QStringLiteral("accounts")).isEmpty());
    QVERIFY(fixture.rows(QStringLiteral("budgets")).isEmpty());
    QCOMPARE(fixture.rows(QStringLiteral("transactions")).size(), 1);
}

void AccountRepositoryTest::updateWithoutIdSendsNothing()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    // Counted here and not assumed to be zero, because setting up the fixture may already have
    // sent requests.
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    // An account that was never stored has no id. The update must then answer false without
    // throwing and without touching the network.
    QVERIFY(!awaitOrFail(
        repository.updateAccount(AccountModel({.name = QStringLiteral("现金"), .type = QStringLiteral("default")}))));
    QCOMPARE(fixture.proxy().requestLines().size(), requestsBefore);
}

void AccountRepositoryTest::clearLocalCacheRemovesOnlySnapshots_data()
{
    QTest::addColumn<bool>("withSnapshots");
    QTest::newRow("every snapshot stored") << true;
    // Removing keys that do not exist must succeed as well.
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
        awaitOrFail(fixture.store().setStringList(otherKey, {QStringLiteral("宠物")}));

    awaitOrFail(repository.clearLocalCache());
    // Holds for both data rows: the custom categories are user settings, not a cache, and must
    // survive.
    QCOMPARE(storedKeys(fixture.store()), QStringList{otherKey});
}

void AccountRepositoryTest::resetDeletesTheUsersRowsInOrder()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    fillEveryTable(fixture);
    storeEveryKey(fixture.store());
    // Taken after the tables are filled, so that the inserts are not mistaken for requests of the
    // reset.
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    awaitOrFail(repository.resetAllUserData());

    QStringList sent;
    // mid() drops the requests sent before the reset and leaves what the reset itself sent.
    for (const QByteArray &line : fixture.proxy().requestLines().mid(requestsBefore))
        sent.append(QString::fromLatin1(line));
    QStringList expected;
    // One DELETE per table, limited to the signed-in user by the user_id filter. Comparing the
    // lists as a whole also rules out a changed order, a repeated step or an additional request.
    for (const QString &table : tables)
        expected.append(QStringLiteral("DELETE /rest/v1/%1?user_id=eq.%2 HTTP/1.1").arg(table, fixture.userId()));
    QCOMPARE(sent, expected);
    // The parentheses matter: they build five zeros, one per table, while braces would build the
    // two-element list 5, 0.
    QCOMPARE(rowCounts(fixture), QList<qsizetype>(5, 0));
    QCOMPARE(storedKeys(fixture.store()), QStringList{otherKey});
}

void AccountRepositoryTest::resetWithoutSessionDeletesNothing()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    storeEveryKey(fixture.store());
    // Signing out may send a request of its own, so it has to come before the count below.
    awaitOrFail(fixture.client().auth().signOut());
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    const std::optional<AppError> error = awaitFailure(repository.resetAllUserData());

    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("用户未登录，无法重置财务数据"));
    // A missing session must not look like a network problem to callers that treat connection
    // failures differently.
    QVERIFY(!error->isConnectionFailure());
    QCOMPARE(fixture.proxy().requestLines().size(), requestsBefore);
    // All five snapshots and the one extra key are still there, 6 in total: a refused reset leaves
    // the local data alone too.
    QCOMPARE(storedKeys(fixture.store()).size(), snapshotKeys.size() + 1);
}

void AccountRepositoryTest::resetStepThatDoesNotAnswerTimesOut()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    AccountRepository repository(&fixture.client(), &fixture.store());
    fillEveryTable(fixture);
    storeEveryKey(fixture.store());
    // Holds back the third deletion only. The question mark ends the table name in the pattern,
    // and the other requests pass, so the first two deletions take effect before the reset gets
    // stuck.
    fixture.proxy().setRule([](const QByteArray &line) {
        return line.startsWith("DELETE /rest/v1/budgets?") ? InterceptingProxy::Action::Stall
                                                           : InterceptingProxy::Action::Forward;
    });

    QElapsedTimer clock;
    clock.start();
    // The reset must stop at the step that fails: the row counts below show that the tables after
    // budgets were not touched.
    const std::optional<AppError> error = awaitFailure(repository.resetAllUserData());

    QVERIFY(error);
    QCOMPARE(error->kind(), AppError::Kind::Timeout);
    // A timeout counts as a connection failure although its kind is Timeout and not a separate
    // connection kind.
    QVERIFY(error->isConnectionFailure());
    // The step's own 8-second limit (a coarse timer may fire a little early), not the
    // transport's longer idle limit.
    QVERIFY2(clock.elapsed() > 7000 && clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    fixture.proxy().setRule({});
    // Cashback records and transactions are gone; budgets, investments and accounts remain.
    QCOMPARE(rowCounts(fixture), (QList<qsizetype>{0, 0, 1, 1, 1}));
    // The finished deletions are not undone, yet the snapshots stay, because they are cleared only
    // once every table has been emptied.
    QCOMPARE(storedKeys(fixture.store()).size(), snapshotKeys.size() + 1);
}

QTEST_GUILESS_MAIN(AccountRepositoryTest)
#include "tst_account_repository.moc"
