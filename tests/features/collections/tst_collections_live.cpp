/*
 * Tests the app's collections against a real local server, from the change stream through the
 * shown lists to the snapshots in the preferences store. Before each test a fresh backend gets one
 * user with one account and one transaction, written by a second device that later plays the part
 * of another computer. A test signs in its own device, opens the states, asks the container for
 * providers and then polls until the lists and snapshots match. Several tests stop the backend and
 * start it again on the same port to see what survives and what recovers. Signing in comes before
 * openStates, and the states must be gone before the client they use.
 */
#include "restartable_backend.h"

#include "app/app_container.h"
#include "await_result.h"
#include "core/state/collection_snapshot.h"
#include "core/state/snapshot_keys.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/account/controller/accounts_provider.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/investment/controller/investments_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 30000; // the client's socket reconnects after up to 10 s
const QString kPassword = QStringLiteral("secret-123");

// One installation of the program: its own client, preferences folder and states.
struct Device
{
    // Declared before the client, which is given a pointer to them, so they are still there when
    // the client is destroyed.
    MemoryCredentialStore credentials;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<AppContainer> container; // destroyed first: its streams belong to the client

    // The container stays null until openStates, which leaves room to sign in or restore a session
    // first.
    Device(const RestartableBackend &backend, const QString &preferencesDir)
        : client(backend.client(&credentials))
        , store(std::make_unique<PreferencesStore>(preferencesDir))
    {}
    ~Device() { container.reset(); }

    void openStates()
    {
        // The 200 ms are short against the fixed waits of 1000 ms in the tests, which count on
        // several retries fitting in.
        container = std::make_unique<AppContainer>(client.get(), store.get(), AppContainer::Options{200ms});
    }
};

// Runs the task to its end and returns its value. A failure ends the whole test program through
// qFatal, since a QVERIFY in a helper would only leave the helper; callers can therefore use the
// result unchecked.
template<typename T>
T awaitOrFail(QCoro::Task<T> task)
{
    auto result = awaitResult(std::move(task));
    if (auto *error = std::get_if<AppError>(&result))
        qFatal("backend request failed: %s", qPrintable(error->message()));
    return std::get<T>(std::move(result));
}

// The same for tasks without a value, where only the failure has to be looked at.
void awaitOrFail(QCoro::Task<> task)
{
    if (const auto error = awaitFailure(std::move(task)))
        qFatal("backend request failed: %s", qPrintable(error->message()));
}

// Inserts one row and returns the id the backend gave it. The select and single calls make the
// request answer with the stored row as one object.
qint64 insertRow(BackendClient &client, const QString &table, const QJsonObject &row)
{
    return awaitOrFail(client.from(table).insert(row).select().single()).value(QStringLiteral("id")).toInteger();
}

template<typename Model>
QList<qint64> idsOf(const QList<Model> &records)
{
    QList<qint64> ids;
    // A record without an id counts as -1 instead of being left out, so the list keeps its length
    // and a comparison fails visibly.
    for (const Model &record : records)
        ids.append(record.id().value_or(-1));
    return ids;
}

// The same for raw rows as a snapshot stores them; a row without a numeric id gives 0.
QList<qint64> idsOf(const QJsonArray &rows)
{
    QList<qint64> ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}

// Maps a table name to its provider as a plain ObservableState, enough for its status and its
// changed signal. A name that matches none of the comparisons ends up at investments, so a new
// table needs its own branch here and in shownIds.
ObservableState *collection(AppContainer &container, const QString &table)
{
    if (table == u"transactions")
        return container.transactionsProvider();
    if (table == u"accounts")
        return container.accountsProvider();
    if (table == u"budgets")
        return container.budgetsProvider();
    if (table == u"cashback_records")
        return container.cashbacksProvider();
    return container.investmentsProvider();
}

// Repeats the mapping of collection because reading the records needs the typed provider. The ids
// come in the order the collection holds them, which the tests compare as well.
QList<qint64> shownIds(AppContainer &container, const QString &table)
{
    if (table == u"transactions")
        return idsOf(container.transactionsProvider()->value());
    if (table == u"accounts")
        return idsOf(container.accountsProvider()->value());
    if (table == u"budgets")
        return idsOf(container.budgetsProvider()->value());
    if (table == u"cashback_records")
        return idsOf(container.cashbacksProvider()->value());
    return idsOf(container.investmentsProvider()->value());
}

// Reads a snapshot from the store, blocking until it is there. The result is nullopt both when
// nothing is stored under the key and when the text does not decode.
std::optional<QJsonArray> storedRows(PreferencesStore &store, const QString &key)
{
    const std::optional<QByteArray> text = QCoro::waitFor(store.getUtf8Text(key));
    if (!text)
        return std::nullopt;
    const std::optional<DecodedSnapshot> snapshot = decodeSnapshot(*text, {});
    return snapshot ? std::optional(snapshot->rows) : std::nullopt;
}

QList<qint64> storedIds(PreferencesStore &store, const QString &key)
{
    const std::optional<QJsonArray> rows = storedRows(store, key);
    // The -1 tells a snapshot that is not there from one saved with no rows, which gives an empty
    // list. A poll for an empty snapshot therefore cannot pass before one was written.
    return rows ? idsOf(*rows) : QList<qint64>{-1};
}

// Works on its own copy and returns the ids in ascending order, the order expected of collections
// whose stream has none of its own.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The balance of 100 matters: the test of the saved transaction expects it to drop by that
// transaction's 12.5.
QJsonObject accountRow(const QString &name)
{
    return {{"name", name},
            {"type", "bank"},
            {"balance", 100},
            {"currency", "CNY"},
            {"created_time", "2025-01-01T08:00:00"},
            {"updated_time", "2025-01-01T08:00:00"}};
}

// An expense of 12.5. The account may also be given as -1, which withParents later replaces.
QJsonObject transactionRow(qint64 account, const QString &time)
{
    return {{"from_account", account}, {"amount", 12.5}, {"type", "expense"}, {"category", "餐饮"}, {"time", time}};
}

} // namespace

class TestCollectionsLive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefsRoot;
    // Declared before the devices that talk to it, so it goes last if cleanup has not released it.
    std::unique_ptr<RestartableBackend> m_backend;
    std::unique_ptr<Device> m_other; // a second device of the same user that changes the data
    QString m_email;
    qint64 m_account = 0;
    qint64 m_transaction = 0;
    int m_devices = 0;

    // A device of the signed-in user with a fresh preferences folder, or the given one.
    std::unique_ptr<Device> signedInDevice(QString preferencesDir = {})
    {
        // The counter gives each device its own folder below the shared root, so it starts without
        // snapshots left by an earlier one.
        if (preferencesDir.isEmpty())
            preferencesDir = m_prefsRoot.filePath(QString::number(++m_devices));
        auto device = std::make_unique<Device>(*m_backend, preferencesDir);
        // The sign-in happens here, ahead of openStates, because the tests call that themselves,
        // some of them only after stopping the backend.
        awaitOrFail(device->client->auth().signInWithPassword(m_email, kPassword));
        return device;
    }

private Q_SLOTS:
    // Runs before each test and each data row, so none of them sees rows another one left behind.
    void init()
    {
        m_backend = std::make_unique<RestartableBackend>();
        m_other = std::make_unique<Device>(*m_backend, m_prefsRoot.filePath(QStringLiteral("other")));
        // Static, so the number keeps growing over the whole run and each test gets an address of
        // its own.
        static int users = 0;
        m_email = QStringLiteral("collections%1@example.com").arg(++users);
        awaitOrFail(m_other->client->auth().signUp(m_email, kPassword));
        m_account = insertRow(*m_other->client, QStringLiteral("accounts"), accountRow(QStringLiteral("现金")));
        // A plain insert into the table does not move the account's balance, which stays at 100;
        // the test of the saved transaction relies on that.
        m_transaction = insertRow(*m_other->client, QStringLiteral("transactions"),
                                  transactionRow(m_account, QStringLiteral("2025-01-01T09:00:00")));
    }

    void cleanup()
    {
        // The second device goes first, while the server its client is connected to still exists.
        m_other.reset();
        m_backend.reset();
    }

    // Another device inserts, updates and deletes rows; the collection follows in the
    // stream's order without a restart and saves each list as its snapshot.
    void changesByAnotherDeviceAppearLive_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("snapshotKey");
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second"); // sorts ahead of first where the stream is ordered
        QTest::addColumn<QJsonObject>("update"); // applied to first
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<bool>("updateReorders");

        // "$account" and "$transaction" stand for the rows made in init().
        QTest::newRow("transactions, newest first")
            << "transactions" << SnapshotKeys::transactions << transactionRow(-1, QStringLiteral("2030-01-01T10:00:00"))
            << transactionRow(-1, QStringLiteral("2030-02-01T10:00:00"))
            << QJsonObject{{"time", "2030-03-01T10:00:00"}, {"amount", 99}} << true << true;
        // The second account is inserted later and so gets the higher id, which puts it ahead.
        // Renaming the first changes no id, hence no reordering.
        QTest::newRow("accounts, highest id first")
            << "accounts" << SnapshotKeys::accounts << accountRow(QStringLiteral("工资卡"))
            << accountRow(QStringLiteral("信用卡")) << QJsonObject{{"name", "旧工资卡"}} << true << false;
        // The -1 is replaced by the id of the account from init once the test runs.
        const QJsonObject budget{{"month", "2030-01"}, {"account_id", -1}, {"limit_amount", 500}, {"used_amount", 0}};
        QJsonObject nextBudget = budget;
        nextBudget.insert("month", "2030-02");
        QTest::newRow("budgets") << "budgets" << SnapshotKeys::budgets << budget << nextBudget
                                 << QJsonObject{{"limit_amount", 800}} << false << false;
        // The -2 becomes the transaction from init, the expense this cashback belongs to.
        const QJsonObject cashback{{"expense_transaction_id", -2},
                                   {"cashback_amount", 2},
                                   {"receive_account", -1},
                                   {"time", "2030-01-01T10:00:00"}};
        QJsonObject laterCashback = cashback;
        laterCashback.insert("time", "2030-02-01T10:00:00");
        // The update moves the first cashback from January to March, past the February one, so the
        // two swap places.
        QTest::newRow("cashbacks, newest first")
            << "cashback_records" << SnapshotKeys::cashbacks << cashback << laterCashback
            << QJsonObject{{"cashback_amount", 5}, {"time", "2030-03-01T10:00:00"}} << true << true;
        const QJsonObject fund{{"name", "沪深300"},
                               {"type", "fund"},
                               {"cost", 1000},
                               {"current_value", 1000},
                               {"update_time", "2030-01-01T10:00:00"},
                               {"fund_code", "000300"},
                               {"shares", 800.5}};
        // Differs from the fund in name and type only; the other columns are carried over and play
        // no part in the check.
        QJsonObject stock = fund;
        stock.insert("name", "招商银行");
        stock.insert("type", "stock");
        QTest::newRow("investments") << "investments" << SnapshotKeys::investments << fund << stock
                                     << QJsonObject{{"current_value", 1234.5}} << false << false;
    }

    void changesByAnotherDeviceAppearLive()
    {
        QFETCH(QString, table);
        QFETCH(QString, snapshotKey);
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(QJsonObject, update);
        QFETCH(bool, ordered);
        QFETCH(bool, updateReorders);
        // The data function runs before init, when the parent rows have no ids yet, so it writes
        // -1 and -2 and this fills in the real ones. It looks at each column's value, so no test
        // row may use these two numbers as data.
        const auto withParents = [&](QJsonObject row) {
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (it.value() == -1)
                    it.value() = m_account;
                else if (it.value() == -2)
                    it.value() = m_transaction;
            }
            return row;
        };

        auto device = signedInDevice();
        device->openStates();
        AppContainer &states = *device->container;
        ObservableState *state = collection(states, table);
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), ObservableState::Status::Data, kWaitMs);
        // Without a snapshot storedIds gives -1, so this waits until the first list has been saved
        // as well as shown.
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, snapshotKey), shownIds(states, table), kWaitMs);
        // Holds the row from init for accounts and transactions and is empty for the other tables.
        const QList<qint64> before = shownIds(states, table);

        BackendClient &other = *m_other->client;
        const qint64 firstId = insertRow(other, table, withParents(first));
        const qint64 secondId = insertRow(other, table, withParents(second));
        // Builds the expected list. In ordered tables the new rows stand in front of the earlier
        // ones in the given order; with ids 2 and 3 added to 1 that is 3, 2, 1. In the others the
        // given order is ignored and the ids ascend: 1, 2, 3.
        const auto expect = [&](QList<qint64> head) { return ordered ? head + before : sorted(head + before); };
        QTRY_COMPARE_WITH_TIMEOUT(shownIds(states, table), expect({secondId, firstId}), kWaitMs);

        awaitOrFail(other.from(table).update(update).eq(QStringLiteral("id"), firstId).execute());
        // Second stands ahead of first after the inserts; only an update that changes the sort
        // column turns this around.
        const QList<qint64> afterUpdate = expect(updateReorders ? QList{firstId, secondId} : QList{secondId, firstId});
        // QJsonObject keeps its keys sorted, so for transactions this is amount and not time, and
        // for cashbacks cashback_amount. The value compared is thus a number that comes back as it
        // was written.
        const QString changedColumn = update.begin().key();
        // Looks up the updated column of the first row in the snapshot. It gives a null value
        // while the snapshot or the row is not there, so the poll simply goes on.
        const auto storedFirst = [&]() -> QJsonValue {
            for (const QJsonValue &row : storedRows(*device->store, snapshotKey).value_or(QJsonArray{})) {
                if (row[QStringLiteral("id")].toInteger() == firstId)
                    return row[changedColumn];
            }
            return {};
        };
        // An update may leave the ids and their order as they were, so the wait has to be for the
        // new value. Once it is in the snapshot, the shown order can be checked without another
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(storedFirst(), update.begin().value(), kWaitMs);
        QCOMPARE(shownIds(states, table), afterUpdate);

        awaitOrFail(other.from(table).remove().eq(QStringLiteral("id"), secondId).execute());
        QTRY_COMPARE_WITH_TIMEOUT(shownIds(states, table), expect({firstId}), kWaitMs);
        // The snapshot is checked apart from the shown list because it may be written a moment
        // later.
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, snapshotKey), shownIds(states, table), kWaitMs);
        // The snapshot holds the rows as delivered, columns the program does not read included.
        QVERIFY(storedRows(*device->store, snapshotKey)->first().toObject().contains(QStringLiteral("user_id")));
    }

    // First start without snapshots and without a backend: every collection shows an empty list
    // once, keeps retrying quietly and fills in when the backend comes back.
    void firstStartOfflineFillsInWhenTheBackendReturns()
    {
        // Signing in needs the backend, so it has to come before the stop.
        auto device = signedInDevice();
        m_backend->stop();
        device->openStates();
        const QStringList tables{"transactions", "accounts", "budgets", "cashback_records", "investments"};
        QHash<QString, int> deliveries;
        for (const QString &table : tables) {
            // Counts the deliveries of each collection from its creation on. The container is the
            // context object, so the connections end with it.
            QObject::connect(collection(*device->container, table), &ObservableState::changed, device->container.get(),
                             [&deliveries, table] { ++deliveries[table]; });
        }
        for (const QString &table : tables)
            QTRY_COMPARE(collection(*device->container, table)->status(), ObservableState::Status::Data);
        QTest::qWait(1000); // several retry intervals
        for (const QString &table : tables) {
            QCOMPARE(shownIds(*device->container, table), QList<qint64>{});
            // One delivery is the empty list; each failed retry after it must pass without a
            // signal, or the count would be higher.
            QCOMPARE(deliveries.value(table), 1);
        }

        m_backend->start();
        // The backend returns on the same port with the same data, so the rows made in init appear
        // without a new sign-in. Only these two tables have rows to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(shownIds(*device->container, "accounts"), QList{m_account}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownIds(*device->container, "transactions"), QList{m_transaction}, kWaitMs);
    }

    // Start with snapshots and without a backend: the snapshot data stays; no empty list
    // replaces it while the collections retry.
    void offlineStartKeepsTheSnapshots()
    {
        // A folder with a fixed name, because the second device of this test has to find the
        // snapshots the first one leaves in it.
        const QString preferences = m_prefsRoot.filePath(QStringLiteral("snapshots"));
        QHash<QString, QString> savedSession;
        {
            auto online = signedInDevice(preferences);
            online->openStates();
            // Called only to bring up the two collections; the test reads their snapshots and
            // needs no pointers.
            online->container->accountsProvider();
            online->container->transactionsProvider();
            QTRY_COMPARE_WITH_TIMEOUT(storedIds(*online->store, SnapshotKeys::accounts), QList{m_account}, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(storedIds(*online->store, SnapshotKeys::transactions), QList{m_transaction},
                                      kWaitMs);
            // The credentials live in memory and end with the device, unlike the snapshots in the
            // folder, so they are copied out before the scope closes.
            savedSession = online->credentials.entries();
        }
        m_backend->stop();

        // The program starts again: the stored session is restored without the backend.
        Device offline(*m_backend, preferences);
        // Puts the session where the new client looks for it; restoreSession has to come after
        // this.
        for (auto it = savedSession.cbegin(); it != savedSession.cend(); ++it)
            QCoro::waitFor(offline.credentials.write(it.key(), it.value()));
        awaitOrFail(offline.client->restoreSession());
        offline.openStates();
        // Records each list the accounts show, so a list that appears only briefly is caught too.
        QList<QList<qint64>> accountLists;
        AccountsProvider *accounts = offline.container->accountsProvider();
        QObject::connect(accounts, &ObservableState::changed, accounts,
                         [&] { accountLists.append(idsOf(accounts->value())); });
        TransactionsProvider *transactions = offline.container->transactionsProvider();
        QTRY_COMPARE(idsOf(transactions->value()), QList{m_transaction});
        QTest::qWait(1000); // several retry intervals
        // Exactly one list, the one from the snapshot. An empty list shown during the retries, or
        // the same one delivered again, would add an entry.
        QCOMPARE(accountLists, QList<QList<qint64>>{{m_account}});
        QCOMPARE(idsOf(transactions->value()), QList{m_transaction});
    }

    // The backend goes away while a collection follows it: the list stays, and the collection
    // follows again once the backend is back.
    void backendLostMidStreamRecovers()
    {
        auto device = signedInDevice();
        device->openStates();
        AccountsProvider *accounts = device->container->accountsProvider();
        // The collection must have its list from the backend before the stop, or the test would
        // show an ordinary offline start.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(accounts->value()), QList{m_account}, kWaitMs);

        m_backend->stop();
        QTest::qWait(1000);
        QCOMPARE(idsOf(accounts->value()), QList{m_account});

        m_backend->start();
        // The second device keeps its client and its sign-in over the restart: port, key and data
        // folder are the same.
        const qint64 added =
            insertRow(*m_other->client, QStringLiteral("accounts"), accountRow(QStringLiteral("新卡")));
        // The new account has the higher id and stands first. Its arrival shows that the
        // collection reads from the backend again and not just from its old list.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(accounts->value()), (QList{added, m_account}), kWaitMs);
    }

    // A row that does not convert (an account with a blank name) leaves the previous list and
    // snapshot in place; once the row is fixed, the retry picks it up.
    void rowThatDoesNotConvertKeepsThePreviousList()
    {
        auto device = signedInDevice();
        device->openStates();
        AccountsProvider *accounts = device->container->accountsProvider();
        // Waiting for the snapshot and not only for the list makes sure there is a stored state
        // that the bad row could overwrite.
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, SnapshotKeys::accounts), QList{m_account}, kWaitMs);

        BackendClient &other = *m_other->client;
        // The backend accepts the blank name; it is the conversion to a model in the program that
        // turns it down.
        const qint64 blank = insertRow(other, QStringLiteral("accounts"), accountRow(QStringLiteral(" ")));
        QTest::qWait(1000); // the bad list arrives and the collection retries several times
        QCOMPARE(idsOf(accounts->value()), QList{m_account});
        // The snapshot must keep the old rows too: storing the new ones would hand the
        // unconvertible row to the next start.
        QCOMPARE(storedIds(*device->store, SnapshotKeys::accounts), QList{m_account});

        awaitOrFail(other.from(QStringLiteral("accounts"))
                        .update(QJsonObject{{"name", "补好的名字"}})
                        .eq(QStringLiteral("id"), blank)
                        .execute());
        // Nothing but the row's name was changed, so the collection gets over the failure without
        // being restarted by the test. The repaired account has the higher id and comes first.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(accounts->value()), (QList{blank, m_account}), kWaitMs);
    }

    // Signing out stops the collections without touching their lists or snapshots (an
    // anonymous read would find the tables empty); another user signing in on the same
    // computer sees none of the first user's rows, on screen or in the snapshots.
    void collectionsFollowTheSignedInUser()
    {
        auto device = signedInDevice();
        device->openStates();
        AccountsProvider *accounts = device->container->accountsProvider();
        TransactionsProvider *transactions = device->container->transactionsProvider();
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, SnapshotKeys::accounts), QList{m_account}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, SnapshotKeys::transactions), QList{m_transaction}, kWaitMs);

        awaitOrFail(device->client->auth().signOut());
        QTest::qWait(1000); // several retry intervals
        QCOMPARE(idsOf(accounts->value()), QList{m_account});
        QCOMPARE(storedIds(*device->store, SnapshotKeys::accounts), QList{m_account});
        QCOMPARE(storedIds(*device->store, SnapshotKeys::transactions), QList{m_transaction});

        // Starts recording after the sign-out, so each list in it was delivered in the time of the
        // second user.
        QList<QList<qint64>> shownToSecondUser;
        QObject::connect(accounts, &ObservableState::changed, accounts,
                         [&] { shownToSecondUser.append(idsOf(accounts->value())); });
        // Signing up also signs the new user in on this client, so the insert that follows is made
        // in that user's name.
        awaitOrFail(device->client->auth().signUp(QStringLiteral("second-") + m_email, kPassword));
        const qint64 own =
            insertRow(*device->client, QStringLiteral("accounts"), accountRow(QStringLiteral("新用户的卡")));
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(accounts->value()), QList{own}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, SnapshotKeys::accounts), QList{own}, kWaitMs);
        // An empty list means a snapshot saved without rows, not a missing one, which would read
        // as -1. The first user's transactions have really been replaced.
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*device->store, SnapshotKeys::transactions), QList<qint64>{}, kWaitMs);
        QCOMPARE(idsOf(transactions->value()), QList<qint64>{});
        // The checks above see only the final state; this goes through the lists on the way there,
        // where the first user's account could have shown up for a moment.
        for (const QList<qint64> &shown : std::as_const(shownToSecondUser))
            QVERIFY2(!shown.contains(m_account), "the first user's account was shown to the second");
    }

    // Saving a transaction while the transactions collection follows its stream: the saved row
    // is merged in as the save answers, so the collection shows it once, without a restart and
    // without a second delivery when the change event arrives, and writes it to the snapshot
    // itself; the accounts, moved by the save, are restarted and show the new balance.
    void savedTransactionIsMergedIntoTheFollowingCollection()
    {
        auto device = signedInDevice();
        Device &d = *device;
        d.openStates();
        TransactionsProvider *transactions = d.container->transactionsProvider();
        // The accounts have to be up before the save, as the test expects the save to restart
        // them.
        d.container->accountsProvider();
        // The spy below must count only what the save causes, so the collection has to be done
        // with its first lists.
        QTRY_VERIFY_WITH_TIMEOUT(transactions->isSettled(), kWaitMs);
        QCOMPARE(shownIds(*d.container, QStringLiteral("transactions")), QList{m_transaction});
        QSignalSpy shown(transactions, &ObservableState::changed);

        TransactionRepository *repository = d.container->transactionRepositoryProvider();
        // Built from a row without an id, as a newly entered transaction is; the id comes with the
        // saved record.
        const TransactionModel entered =
            TransactionModel::fromJson(transactionRow(m_account, QStringLiteral("2025-02-01T09:00:00")));
        const qint64 saved = *awaitOrFail(repository->saveTransaction(false, std::nullopt, entered)).id();
        // Follows the save directly, as its effects on the other collections are not brought in by
        // the save call itself.
        d.container->ledgerStates().restartAfterSave();

        const QList<qint64> expected{saved, m_transaction};
        QTRY_COMPARE_WITH_TIMEOUT(shownIds(*d.container, QStringLiteral("transactions")), expected, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(storedIds(*d.store, SnapshotKeys::transactions), expected, kWaitMs);
        // The balance starts at 100 and the saved expense takes 12.5 off it, which leaves 87.5.
        QTRY_COMPARE_WITH_TIMEOUT(d.container->accountsProvider()->value().constFirst().balance(), 87.5, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(transactions->isSettled(), kWaitMs);
        QTest::qWait(300); // room for the change event of the insert
        // Just one delivery for the merged row. A restart, or the change event counted as news,
        // would have made it two or more.
        QCOMPARE(shown.size(), 1);
        // The merge must leave the stream running, or later changes by other devices would not
        // arrive.
        QVERIFY(transactions->followsStream());
    }

    // refreshAllCaches rewrites the accounts, budgets and transactions snapshots in their
    // orders and leaves the others alone; without a backend it changes nothing and reports
    // nothing.
    void refreshAllCachesRewritesThreeSnapshots()
    {
        BackendClient &other = *m_other->client;
        const qint64 newerAccount = insertRow(other, QStringLiteral("accounts"), accountRow(QStringLiteral("工资卡")));
        const qint64 budget = insertRow(
            other, QStringLiteral("budgets"),
            QJsonObject{{"month", "2030-01"}, {"account_id", m_account}, {"limit_amount", 500}, {"used_amount", 0}});
        // Inserted after the transaction from init but dated before it, so the order by time and
        // the order by id differ.
        const qint64 oldest = insertRow(other, QStringLiteral("transactions"),
                                        transactionRow(m_account, QStringLiteral("2024-06-01T09:00:00")));
        const qint64 newest = insertRow(other, QStringLiteral("transactions"),
                                        transactionRow(m_account, QStringLiteral("2030-06-01T09:00:00")));

        auto device = signedInDevice();
        Device &d = *device;
        d.openStates();
        // The test asks for the repository and for none of the collections, so the snapshots
        // checked below come from refreshAllCaches and not from a collection that saves its list.
        TransactionRepository *repository = d.container->transactionRepositoryProvider();
        awaitOrFail(repository->refreshAllCaches());
        QCOMPARE(storedIds(*d.store, SnapshotKeys::accounts), (QList{newerAccount, m_account}));
        QCOMPARE(storedIds(*d.store, SnapshotKeys::budgets), QList{budget});
        // The years are 2030, 2025 and 2024: ordered by time, newest first. By id the one from
        // init would come last.
        QCOMPARE(storedIds(*d.store, SnapshotKeys::transactions), (QList{newest, m_transaction, oldest}));
        // Not there at all, as opposed to stored and empty: the refresh must not touch these two
        // keys.
        QCOMPARE(storedRows(*d.store, SnapshotKeys::cashbacks), std::nullopt);
        QCOMPARE(storedRows(*d.store, SnapshotKeys::investments), std::nullopt);

        m_backend->stop();
        // Without a backend the call still ends without an error, and the accounts snapshot read
        // next must be the one from before the stop.
        QCOMPARE(awaitFailure(repository->refreshAllCaches()), std::nullopt);
        QCOMPARE(storedIds(*d.store, SnapshotKeys::accounts), (QList{newerAccount, m_account}));
    }
};

QTEST_GUILESS_MAIN(TestCollectionsLive)
#include "tst_collections_live.moc"
