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
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &text) {
                s_messages.append({type, text});
            });
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }

    QStringList warnings() const
    {
        QStringList texts;
        for (const auto &[type, text] : s_messages) {
            if (type == QtWarningMsg)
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

private slots:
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

    // The test runs with a session bus address that leads nowhere, as on a machine without a
    // keyring service: the store answers "nothing" at once, drops writes, and says so once.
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
        QCoro::waitFor(store.write(QStringLiteral("session"), secret));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        QCoro::waitFor(store.remove(QStringLiteral("session")));

        QVERIFY2(clock.elapsed() < 10'000, "the store waited out its time limit");
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY2(log.warnings().constFirst().startsWith(QStringLiteral("凭据存储不可用")),
                 qPrintable(log.warnings().constFirst()));
        QVERIFY(!log.mentions(secret));
    }

    // A storage that does not answer in time is given up: one warning, and later operations
    // return at once instead of queueing behind the job that hangs.
    void keychainThatDoesNotAnswerIsGivenUp()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a Linux machine without a keyring service");
#endif
        MessageLog log;
        {
            KeychainCredentialStore store(QStringLiteral("Pennyloft-test"), 0ms);
            QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
            QCoro::waitFor(store.write(QStringLiteral("session"), secret));
            QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        }
        // The abandoned job finishes later and cleans up after itself.
        QTest::qWait(300);
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY2(log.warnings().constFirst().contains(QStringLiteral("没有在")),
                 qPrintable(log.warnings().constFirst()));
        QVERIFY(!log.mentions(secret));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
