// The server's database file: checked at start and moved aside when damaged, tokens of users it
// no longer holds refused, a backup a day kept for a week and one at each close after writes
// kept for ten closes, the newest sound one found for a restore and put back on request, and
// every file and folder private to the user.
#include "sample_rows.h"
#include "server/storage/database_backups.h"
#include "server_test_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Session = ServerTestFixture::Session;
using namespace SampleRows;

QString databasePath(const ServerTestFixture &fixture)
{
    return QDir(fixture.serverDir()).filePath(QStringLiteral("pennyloft.sqlite3"));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A server whose clock the test moves on by days; one session lasts through them.
LocalServerOptions onClock(const QDateTime &now)
{
    LocalServerOptions options;
    options.clock = [&now] { return now; };
    options.accessTokenLifetimeSeconds = 30 * 86400;
    return options;
}

QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

} // namespace

class ServerStorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A database that fails its check is moved aside untouched and a new one started; a token
    // issued for a user the new database does not hold is refused like a bad one. An empty
    // file is a sound, empty database: nothing is moved, the token is refused all the same.
    void damagedDatabaseIsSetAsideAndStaleTokensRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("garbage over the header") << "header" << true;
        QTest::newRow("cut off half-way") << "truncate" << true;
        QTest::newRow("emptied") << "empty" << false;
    }

    void damagedDatabaseIsSetAsideAndStaleTokensRefused()
    {
        QFETCH(QString, damage);
        QFETCH(bool, setAside);

        ServerTestFixture fixture;
        const Session user = fixture.signUp(QStringLiteral("ledger@example.com"));
        for (int i = 0; i < 200; ++i)
            fixture.insert(user, "accounts", account(QStringLiteral("card %1").arg(i)));

        QByteArray damaged;
        if (setAside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is damaged .* moved to"));
        fixture.restart([&] {
            QByteArray bytes = readAll(databasePath(fixture));
            QVERIFY(bytes.size() > 8192);
            if (damage == u"header")
                bytes.replace(0, 100, QByteArray(100, 'x'));
            else if (damage == u"truncate")
                bytes.truncate(bytes.size() / 2);
            else
                bytes.clear();
            overwrite(databasePath(fixture), bytes);
            damaged = bytes;
        });

        const QString aside = fixture.server().damagedDatabase();
        QCOMPARE(!aside.isEmpty(), setAside);
        if (setAside) {
            QVERIFY2(QFileInfo(aside).fileName().startsWith("pennyloft.sqlite3.damaged-"), qPrintable(aside));
            QCOMPARE(readAll(aside), damaged);
        }

        const HttpResult stale = fixture.send("GET", "/rest/v1/accounts", {}, user.accessToken);
        QCOMPARE(stale.status, 401);
        QCOMPARE(stale.object().value("code").toString(), QStringLiteral("PGRST301"));
        // The new database works: the same address signs up afresh.
        const Session again = fixture.signUp(QStringLiteral("ledger@example.com"));
        QCOMPARE(fixture.rows(again, "accounts"), QJsonArray());
    }

    // One backup a day, made at start while the database is open; a week of them is kept.
    // Each holds the data as it was when it was made.
    void keepsOneBackupADayForAWeek()
    {
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        ServerTestFixture fixture(onClock(now));
        const DatabaseBackups backups(databasePath(fixture));
        QCOMPARE(names(backups.daily()), QStringList{"pennyloft-2026-03-01.sqlite3"});

        const Session user = fixture.signUp(QStringLiteral("days@example.com"));
        fixture.insert(user, "accounts", account(QStringLiteral("day 1")));
        fixture.restart(); // the same day: the morning's backup stays as it was
        QCOMPARE(backups.daily().size(), 1);

        for (int day = 2; day <= 9; ++day) {
            now = now.addDays(1);
            fixture.restart();
            fixture.insert(user, "accounts", account(QStringLiteral("day %1").arg(day)));
        }

        QStringList expected;
        for (int day = 9; day >= 3; --day)
            expected.append(QStringLiteral("pennyloft-2026-03-%1.sqlite3").arg(day, 2, 10, QLatin1Char('0')));
        QCOMPARE(names(backups.daily()), expected);
        QVERIFY(!QFile::exists(backups.folder() + "/pennyloft-2026-03-09.sqlite3.part"));

        // The backup of day 9 was made before that day's row.
        fixture.restart([&] {
            const auto restored = DatabaseBackups::restore(databasePath(fixture), backups.daily().first(), now);
            QVERIFY2(restored.error.isEmpty(), qPrintable(restored.error));
        });
        QCOMPARE(fixture.rows(user, "accounts?select=name&order=id").size(), 8);
    }

    // A backup as the server closes, when anything was written since it started; the newest
    // ten are kept, apart from the daily ones.
    void backsUpAtCloseAfterWrites()
    {
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        ServerTestFixture fixture(onClock(now));
        const DatabaseBackups backups(databasePath(fixture));
        fixture.restart(); // nothing written
        QCOMPARE(backups.atClose(), QStringList());

        const Session user = fixture.signUp(QStringLiteral("close@example.com"));
        for (int close = 1; close <= 12; ++close) {
            fixture.insert(user, "accounts", account(QStringLiteral("close %1").arg(close)));
            now = now.addSecs(60);
            fixture.restart();
        }
        fixture.send("GET", "/rest/v1/accounts", {}, user.accessToken); // a read writes nothing
        now = now.addSecs(60);
        fixture.restart();

        QStringList expected;
        for (int minute = 12; minute >= 3; --minute)
            expected.append(
                QStringLiteral("pennyloft-close-2026-03-01-09%1.sqlite3").arg(minute * 100, 4, 10, QLatin1Char('0')));
        QCOMPARE(names(backups.atClose()), expected);
        QCOMPARE(names(backups.daily()), QStringList{"pennyloft-2026-03-01.sqlite3"});
        // The newest holds the last close's row.
        fixture.restart([&] {
            const auto restored = DatabaseBackups::restore(databasePath(fixture), backups.atClose().first(), now);
            QVERIFY2(restored.error.isEmpty(), qPrintable(restored.error));
        });
        QCOMPARE(fixture.rows(user, "accounts").size(), 12);
    }

    // The backup offered when the database is found damaged: the newest of either rotation
    // that is sound, when it was made and how many transactions it holds.
    void findsTheNewestSoundBackup()
    {
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        ServerTestFixture fixture(onClock(now));
        const DatabaseBackups backups(databasePath(fixture));
        const Session user = fixture.signUp(QStringLiteral("latest@example.com"));
        const qint64 card = idOf(fixture.insert(user, "accounts", account(QStringLiteral("card"))));
        fixture.insert(user, "transactions", expense(card, 12));
        fixture.insert(user, "transactions", expense(card, 30));
        now.setTime(QTime(18, 30, 5));
        fixture.restart();
        fixture.insert(user, "transactions", expense(card, 8));
        now.setTime(QTime(21, 0));
        fixture.restart();

        struct Expected
        {
            QString name;
            QDateTime takenAt;
            bool timeKnown;
            qint64 transactions;
        };
        const QList<Expected> newestFirst = {
            {"pennyloft-close-2026-03-01-210000.sqlite3", QDateTime(QDate(2026, 3, 1), QTime(21, 0)), true, 3},
            {"pennyloft-close-2026-03-01-183005.sqlite3", QDateTime(QDate(2026, 3, 1), QTime(18, 30, 5)), true, 2},
            {"pennyloft-2026-03-01.sqlite3", QDate(2026, 3, 1).startOfDay(), false, 0},
        };
        // Each in turn, once every newer one is damaged.
        for (const Expected &expected : newestFirst) {
            const auto latest = backups.latestSound();
            QVERIFY2(latest, qPrintable(expected.name));
            QCOMPARE(QFileInfo(latest->path).fileName(), expected.name);
            QCOMPARE(latest->takenAt, expected.takenAt);
            QCOMPARE(latest->timeKnown, expected.timeKnown);
            QCOMPARE(latest->transactions, expected.transactions);
            QByteArray bytes = readAll(latest->path);
            bytes.replace(0, 100, QByteArray(100, 'x'));
            overwrite(latest->path, bytes);
        }
        QVERIFY(!backups.latestSound());
    }

    // Restoring puts the backup's data back and keeps the database it replaces; while the
    // server runs, or from a file that is missing or no sound database, it changes nothing.
    void restoresABackup()
    {
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        ServerTestFixture fixture(onClock(now));
        const Session user = fixture.signUp(QStringLiteral("restore@example.com"));
        fixture.insert(user, "accounts", account(QStringLiteral("kept")));
        now = now.addDays(1);
        fixture.restart();
        const QString backup = DatabaseBackups(databasePath(fixture)).daily().first();
        fixture.insert(user, "accounts", account(QStringLiteral("after the backup")));

        const auto whileRunning = DatabaseBackups::restore(databasePath(fixture), backup, now);
        QVERIFY2(whileRunning.error.contains("in use"), qPrintable(whileRunning.error));

        fixture.restart([&] {
            const QString notADatabase = fixture.dataDir() + "/notes.txt";
            overwrite(notADatabase, "not a database");
            const QByteArray before = readAll(databasePath(fixture));
            for (const QString &wrong : {notADatabase, fixture.dataDir() + "/missing.sqlite3"}) {
                const auto refused = DatabaseBackups::restore(databasePath(fixture), wrong, now);
                QVERIFY(!refused.error.isEmpty());
                QCOMPARE(readAll(databasePath(fixture)), before);
            }

            const auto restored = DatabaseBackups::restore(databasePath(fixture), backup, now);
            QVERIFY2(restored.error.isEmpty(), qPrintable(restored.error));
            QVERIFY2(QFileInfo(restored.replacedPath).fileName().startsWith("pennyloft.sqlite3.before-restore-"),
                     qPrintable(restored.replacedPath));
            QCOMPARE(readAll(restored.replacedPath), before);
        });

        QCOMPARE(fixture.rows(user, "accounts?select=name"), (QJsonArray{QJsonObject{{"name", "kept"}}}));
    }

    void filesAreTheOwnersOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows the user's profile keeps others out");
#endif
        ServerTestFixture fixture;
        const Session user = fixture.signUp(QStringLiteral("private@example.com"));
        fixture.insert(user, "accounts", account(QStringLiteral("card")));

        const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        const auto file =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QCOMPARE(QFileInfo(fixture.serverDir()).permissions(), folder);
        QCOMPARE(QFileInfo(fixture.serverDir() + "/backups").permissions(), folder);
        const QStringList files = {"pennyloft.sqlite3", "pennyloft.sqlite3-wal", "pennyloft.sqlite3-shm",
                                   "pennyloft.sqlite3.lock", "jwt_secret"};
        for (const QString &name : files) {
            const QFileInfo info(fixture.serverDir() + u'/' + name);
            QVERIFY2(info.exists(), qPrintable(name));
            QVERIFY2(info.permissions() == file, qPrintable(name));
        }
        for (const QString &backup : DatabaseBackups(databasePath(fixture)).daily())
            QVERIFY2(QFileInfo(backup).permissions() == file, qPrintable(backup));
    }
};

QTEST_GUILESS_MAIN(ServerStorageTest)
#include "tst_server_storage.moc"
