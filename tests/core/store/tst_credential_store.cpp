#include "core/store/keychain_credential_store.h"
#include "core/store/memory_credential_store.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Collects every console message while it is alive.
class MessageLog
{
public:
    MessageLog()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            s_messages.append({type, text});
        });
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }

    // The store's own warnings; the keyring library may add lines of its own.
    QStringList storeWarnings() const
    {
        QStringList texts;
        for (const auto &[type, text] : s_messages) {
            if (type == QtWarningMsg && text.startsWith(QStringLiteral("凭据存储")))
                texts.append(text);
        }
        return texts;
    }

    bool mentions(const QString &needle) const
    {
        for (const auto &message : s_messages) {
            if (message.second.contains(needle))
                return true;
        }
        return false;
    }

private:
    static inline QList<std::pair<QtMsgType, QString>> s_messages;
    QtMessageHandler m_previous;
};

const QString secret = QStringLiteral("eyJhbGciOi.secret-refresh-token");

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryStoreKeepsWhatWasWritten()
    {
        MemoryCredentialStore store({{QStringLiteral("ai_api_key"), QStringLiteral("sk-1")}});
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("ai_api_key"))), QStringLiteral("sk-1"));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);

        QCoro::waitFor(store.write(QStringLiteral("session"), secret));
        QCoro::waitFor(store.write(QStringLiteral("ai_api_key"), QStringLiteral("sk-2")));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), secret);
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("ai_api_key"))), QStringLiteral("sk-2"));

        QCoro::waitFor(store.remove(QStringLiteral("session")));
        QCoro::waitFor(store.remove(QStringLiteral("never_written")));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        QCOMPARE(store.entries().size(), 1);
    }

    // As on a machine without a keyring service (see main()): the store answers "nothing" at
    // once, drops writes, and says so once.
    void keychainWithoutServiceBehavesAsEmpty()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a Linux machine without a keyring service");
#endif
        MessageLog log;
        KeychainCredentialStore store(QStringLiteral("Pennyloft-test"), 10s);
        QElapsedTimer clock;
        clock.start();

        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        QCOMPARE(QCoro::waitFor(store.write(QStringLiteral("session"), secret)), false);
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        QCoro::waitFor(store.remove(QStringLiteral("session")));

        QVERIFY2(clock.elapsed() < 10'000, "the store waited out its time limit");
        QCOMPARE(log.storeWarnings().size(), 1);
        QVERIFY2(log.storeWarnings().constFirst().startsWith(QStringLiteral("凭据存储不可用")),
                 qPrintable(log.storeWarnings().constFirst()));
        QVERIFY(!log.mentions(secret));
    }

    // A storage that does not answer in time is given up: one warning, and later operations
    // return at once instead of queueing behind the job that hangs. The abandoned job answers
    // a moment later, after the wait for it has ended: that answer must reach nothing of the
    // wait (under the sanitizers this is where a dangling wait shows).
    void keychainThatDoesNotAnswerIsGivenUp()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a Linux machine without a keyring service");
#endif
        MessageLog log;
        {
            KeychainCredentialStore store(QStringLiteral("Pennyloft-test"), 0ms);
            QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
            QCOMPARE(QCoro::waitFor(store.write(QStringLiteral("session"), secret)), false);
            QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        }
        // The abandoned job finishes later and cleans up after itself.
        QTest::qWait(300);
        QCOMPARE(log.storeWarnings().size(), 1);
        QVERIFY2(log.storeWarnings().constFirst().contains(QStringLiteral("没有在")),
                 qPrintable(log.storeWarnings().constFirst()));
        QVERIFY(!log.mentions(secret));
    }
};

// The keychain cases need a machine without a keyring service, whatever machine runs them: a
// session bus address that leads nowhere, and nothing a desktop session would use to reach or
// start its keyring (a display for D-Bus autolaunch, the runtime folder's bus, the desktop's
// name by which the keyring library picks a backend).
int main(int argc, char *argv[])
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pennyloft-test-bus");
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
        qunsetenv(name);
    QCoreApplication app(argc, argv);
    TestCredentialStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_credential_store.moc"
