// A database found damaged at start, as the program meets it: the start stops, the newest sound
// backup is offered with its date and its number of transactions, and one click puts it back,
// so that the next start opens the ledger as it was when the backup was made. Driven through
// the recovery window's state, without the window.
#include "app/app_root.h"
#include "app/database_recovery.h"
#include "app/embedded_server.h"
#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "core/view/database_recovery_state.h"
#include "server/storage/database_backups.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString email = QStringLiteral("recovery@example.com");
const QString password = QStringLiteral("secret-123");

std::unique_ptr<AppRoot> makeRoot(const QString &dataDir, bool setAsideDamagedDatabase)
{
    AppRoot::Options options;
    options.dataDir = dataDir;
    options.settings.updateServer.clear();
    options.credentials = std::make_unique<MemoryCredentialStore>();
    options.setAsideDamagedDatabase = setAsideDamagedDatabase;
    return std::make_unique<AppRoot>(std::move(options));
}

QJsonObject expense(double amount)
{
    return {{QStringLiteral("amount"), amount},
            {QStringLiteral("type"), QStringLiteral("expense")},
            {QStringLiteral("category"), QStringLiteral("餐饮")},
            {QStringLiteral("time"), QStringLiteral("2026-03-01T12:00:00")}};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDatabaseRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QString m_database;
    QByteArray m_damaged;

    // How many transactions the signed-in user's ledger holds after a start on m_data.
    int transactionsAfterStart()
    {
        const auto root = makeRoot(m_data.path(), false);
        if (const auto failure = awaitFailure(root->start())) {
            qWarning("%s", qPrintable(failure->message()));
            return -1;
        }
        if (!std::holds_alternative<AuthResponse>(
                awaitResult(root->client()->auth().signInWithPassword(email, password))))
            return -1;
        const auto rows = awaitResult(root->client()->from(QStringLiteral("transactions")).select().list());
        return std::holds_alternative<QJsonArray>(rows) ? int(std::get<QJsonArray>(rows).size()) : -1;
    }

private Q_SLOTS:
    // A ledger with three transactions, closed after they were written (so backed up at
    // close), then damaged while the program was closed; the first start stops at it.
    void init()
    {
        QVERIFY(m_data.isValid());
        m_database = AppRoot::backendDataDir(m_data.path()) + QStringLiteral("/pennyloft.sqlite3");
        {
            const auto root = makeRoot(m_data.path(), false);
            QVERIFY(!awaitFailure(root->start()));
            QVERIFY(std::holds_alternative<AuthResponse>(awaitResult(root->client()->auth().signUp(email, password))));
            const QJsonArray rows{expense(12), expense(30), expense(8)};
            const auto inserted =
                awaitResult(root->client()->from(QStringLiteral("transactions")).insert(rows).select().list());
            QVERIFY(std::holds_alternative<QJsonArray>(inserted));
        }
        m_damaged = readAll(m_database);
        m_damaged.replace(0, 100, QByteArray(100, 'x'));
        QFile file(m_database);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(m_damaged);
        file.close();

        const auto root = makeRoot(m_data.path(), false);
        QVERIFY(awaitFailure(root->start()));
        QVERIFY(root->embeddedServer()->databaseFoundDamaged());
        QCOMPARE(readAll(m_database), m_damaged); // left where it is until the user chooses
    }

    void cleanup()
    {
        QVERIFY(QDir(m_data.path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_data.path()));
    }

    void restoresTheNewestBackupInOneClick()
    {
        const auto offer = DatabaseRecovery::offer(AppRoot::backendDataDir(m_data.path()));
        QVERIFY(offer);
        QCOMPARE(offer->backupTransactions, 3);
        QVERIFY(offer->backupTimeKnown);
        QVERIFY(qAbs(offer->backupTakenAt.secsTo(QDateTime::currentDateTime())) < 120);
        DatabaseRecoveryState state(*offer);
        QCOMPARE(state.backupText(),
                 QStringLiteral("最新备份：%1，共 3 笔交易")
                     .arg(offer->backupTakenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));

        QSignalSpy restored(&state, &DatabaseRecoveryState::restored);
        state.restore();
        QVERIFY(state.busy());
        QVERIFY(restored.wait(10000));
        QCOMPARE(state.errorText(), QString());

        // The damaged file is kept aside, and the start goes on with the ledger as it was.
        const QStringList aside = QDir(AppRoot::backendDataDir(m_data.path()))
                                      .entryList({QStringLiteral("pennyloft.sqlite3.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(AppRoot::backendDataDir(m_data.path()) + u'/' + aside.first()), m_damaged);
        QCOMPARE(transactionsAfterStart(), 3);
    }

    // A restore that fails says why, lets the user try again or go on, and changes nothing.
    void failedRestoreSaysWhyAndChangesNothing()
    {
        const auto offer = DatabaseRecovery::offer(AppRoot::backendDataDir(m_data.path()));
        QVERIFY(offer);
        const QString folder = DatabaseBackups(m_database).folder();
        QVERIFY(QDir(folder).removeRecursively()); // gone between the offer and the click

        DatabaseRecoveryState state(*offer);
        QSignalSpy restored(&state, &DatabaseRecoveryState::restored);
        QSignalSpy startEmpty(&state, &DatabaseRecoveryState::startEmptyChosen);
        state.restore();
        QTRY_VERIFY(!state.busy());
        QVERIFY2(state.errorText().startsWith(QStringLiteral("恢复没有成功：")) && state.errorText().contains(folder),
                 qPrintable(state.errorText()));
        QCOMPARE(restored.count(), 0);
        QCOMPARE(readAll(m_database), m_damaged);

        state.startEmpty();
        QCOMPARE(startEmpty.count(), 1);
    }

    // With no sound backup there is nothing to offer: the program sets the damaged database
    // aside and starts with a new one, as it always did.
    void noSoundBackupNoOffer()
    {
        QVERIFY(QDir(DatabaseBackups(m_database).folder()).removeRecursively());
        QVERIFY(!DatabaseRecovery::offer(AppRoot::backendDataDir(m_data.path())));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged .* moved to")));
        const auto root = makeRoot(m_data.path(), true);
        QVERIFY(!awaitFailure(root->start()));
        QVERIFY(!root->embeddedServer()->damagedDatabase().isEmpty());
    }

    // A daily backup is named by its day alone, so only its day is shown.
    void backupTextNamesTheDayOfADailyBackup()
    {
        DatabaseRecoveryState::Services services;
        services.backupTakenAt = QDate(2026, 3, 1).startOfDay();
        services.backupTimeKnown = false;
        services.backupTransactions = 1204;
        QCOMPARE(DatabaseRecoveryState(services).backupText(), QStringLiteral("最新备份：2026-03-01，共 1204 笔交易"));
    }
};

QTEST_MAIN(TestDatabaseRecovery)
#include "tst_database_recovery.moc"
