#include "qml_harness.h"

#include "app/app_container.h"
#include "app/database_recovery.h"
#include "app/startup_failure.h"
#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/state/snapshot_keys.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preference_file.h"
#include "features/account/repository/account_repository.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The ledger on this computer as a user meets it: a damaged database at start, a keyring that
// cannot keep the sign-in.
class TestLocalData : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    QString snapshotPath(const QString &key) const
    {
        return PreferenceFile(h->dataDir() + QStringLiteral("/preferences"), key).path();
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init() { h = std::make_unique<QmlHarness>(); }
    void cleanup() { h.reset(); }

    // The database of a signed-in user is damaged while the program is closed. At the next
    // start it is moved aside and the window says where; the stored session no longer opens a
    // ledger, so the user is asked to sign in; the offline snapshots are not touched.
    void damagedDatabaseKeepsTheSnapshotsAndAsksToSignIn()
    {
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("ledger@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        const auto created = awaitResult(h->root().container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 1000})));
        QVERIFY(std::holds_alternative<qint64>(created));
        const QString accounts = snapshotPath(SnapshotKeys::accounts);
        QTRY_VERIFY(contents(accounts).contains("招商银行"));
        const QByteArray snapshot = contents(accounts);

        const QString database = h->dataDir() + QStringLiteral("/backend/pennyloft.sqlite3");
        QVERIFY(h->restart([&] {
            QFile file(database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(100, 'x'));
        }));

        QVERIFY(h->waitFor(QStringLiteral("noticeDialogMessage")));
        const QString notice = h->text(QStringLiteral("noticeDialogMessage"));
        const QStringList aside = QDir(h->dataDir() + QStringLiteral("/backend"))
                                      .entryList({QStringLiteral("pennyloft.sqlite3.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(notice.contains(QDir::toNativeSeparators(h->dataDir() + QStringLiteral("/backend/") + aside.first())),
                 qPrintable(notice));
        QVERIFY(contents(h->dataDir() + QStringLiteral("/backend/") + aside.first()).startsWith(QByteArray(100, 'x')));

        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
        QVERIFY(h->click(QStringLiteral("noticeDialogConfirm")));
        QTRY_VERIFY(!h->find(QStringLiteral("noticeDialogMessage")));
        QVERIFY(h->waitFor(QStringLiteral("loginTitle")));
        QCOMPARE(contents(accounts), snapshot);
    }

    // The same with a backup made as the program closed: the window that offers it restores
    // it with one click, and the program starts signed in, with the ledger as it was.
    void damagedDatabaseIsRestoredFromItsWindow()
    {
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("restored@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        const auto created = awaitResult(h->root().container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 1000})));
        QVERIFY(std::holds_alternative<qint64>(created));

        const QString backend = h->dataDir() + QStringLiteral("/backend");
        std::optional<DatabaseRecovery::Choice> choice;
        QString shownBackup;
        QVERIFY(h->restart([&] {
            QFile file(backend + QStringLiteral("/pennyloft.sqlite3"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(100, 'x'));
            file.close();

            const auto offer = DatabaseRecovery::offer(backend);
            QVERIFY(offer);
            DatabaseRecoveryState state(*offer);
            // The window's own loop runs until the choice; the click comes from inside it.
            QTimer::singleShot(0, [&] {
                QQuickWindow *window = nullptr;
                for (QWindow *shown : QGuiApplication::topLevelWindows())
                    window = window ? window : qobject_cast<QQuickWindow *>(shown);
                QVERIFY(window && QTest::qWaitForWindowExposed(window));
                const auto item = [&](const char *name) {
                    return window->findChild<QQuickItem *>(QString::fromLatin1(name));
                };
                shownBackup = QQmlProperty::read(item("databaseRecoveryBackup"), QStringLiteral("text")).toString();
                QQuickItem *restore = item("databaseRecoveryRestore");
                QVERIFY(restore);
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                  restore->mapToScene(QPointF(restore->width() / 2, restore->height() / 2)).toPoint());
            });
            QQmlEngine engine;
            choice = DatabaseRecovery::ask(engine, state, h->dataDir());
            QCOMPARE(shownBackup, state.backupText());
        }));
        QCOMPARE(choice, std::optional(DatabaseRecovery::Choice::Restored));
        QCOMPARE(QDir(backend).entryList({QStringLiteral("pennyloft.sqlite3.damaged-*")}, QDir::Files).size(), 1);

        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        const auto accounts = awaitResult(h->root().client()->from(QStringLiteral("accounts")).select().list());
        QVERIFY(std::holds_alternative<QJsonArray>(accounts));
        QCOMPARE(std::get<QJsonArray>(accounts).size(), 1);
    }

    // A signing secret that was damaged stops the start; the window that says so needs no
    // backend, names the file and what to do, and closing it ends the program.
    void damagedSigningSecretIsShownInAWindow()
    {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("backend")));
        QFile secret(data.filePath(QStringLiteral("backend/jwt_secret")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not a secret");
        secret.close();

        AppRoot::Options options;
        options.dataDir = data.path();
        options.credentials = std::make_unique<MemoryCredentialStore>();
        AppRoot root(std::move(options));
        const std::optional<AppError> failure = awaitFailure(root.start());
        QVERIFY(failure);

        QQmlEngine engine;
        QSignalSpy quit(&engine, &QQmlEngine::quit);
        const std::unique_ptr<QQuickWindow> window(openStartupFailure(engine, failure->message(), data.path()));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto textOf = [&](const char *name) {
            QQuickItem *item = window->findChild<QQuickItem *>(QString::fromLatin1(name));
            return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString();
        };
        QCOMPARE(textOf("startupFailureTitle"), QStringLiteral("Pennyloft 无法启动"));
        QVERIFY2(textOf("startupFailureReason").contains(QStringLiteral("jwt_secret")) &&
                     textOf("startupFailureReason").contains(QStringLiteral("delete it")),
                 qPrintable(textOf("startupFailureReason")));
        QVERIFY(textOf("startupFailureAdvice").contains(QDir::toNativeSeparators(data.path())));

        QQuickItem *close = window->findChild<QQuickItem *>(QStringLiteral("startupFailureClose"));
        QVERIFY(close);
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_COMPARE(quit.count(), 1);
    }

    // A credential store that cannot keep the session does not hold up signing in, and says
    // once that the sign-in will not outlast a restart.
    void signInNotKeptIsSaidOnce()
    {
        h->credentialsKept = false;
        QVERIFY(h->start());
        const QString warning = QStringLiteral("系统凭据存储不可用：本次登录不会在重启后保留");
        QVERIFY(h->signUp(QStringLiteral("keyring@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QTRY_COMPARE(h->messages().count(warning), 1);

        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QVERIFY(std::holds_alternative<AuthResponse>(awaitResult(h->root().client()->auth().signInWithPassword(
            QStringLiteral("keyring@example.com"), QStringLiteral("secret-123")))));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QTest::qWait(200);
        QCOMPARE(h->messages().count(warning), 1);
    }
};

QTEST_MAIN(TestLocalData)
#include "tst_local_data.moc"
