/*
 * Tests the sign-in screen's state on top of a real controller, repository and client, so a submit
 * passes through the whole chain and its outcome shows in the client's session. The backend object
 * is made once for the class, while the chain above it is rebuilt for each test. Refusals and
 * failures reach the test as messages, whereas a successful submit sends none. Requests finish
 * asynchronously, so the test waits on the busy flag, the messages or the session.
 */
#include "features/auth/controller/auth_controller.h"
#include "features/auth/repository/auth_repository.h"
#include "features/auth/view/login_page_state.h"

#include "core/store/memory_credential_store.h"
#include "local_backend.h"

#include <QSignalSpy>
#include <QTest>

// The sign-in screen's state over the real sign-in of the local server.
class TestLoginPageState : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    // Not rebuilt in init: every client made for this class is given this same store.
    MemoryCredentialStore m_credentials;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AuthRepository> m_repository;
    std::unique_ptr<AuthController> m_controller;

private Q_SLOTS:
    void initTestCase() { m_backend = std::make_unique<LocalBackend>(); }
    void init()
    {
        m_client = m_backend->client(&m_credentials);
        m_repository = std::make_unique<AuthRepository>(m_client.get());
        m_controller = std::make_unique<AuthController>(m_repository.get());
    }
    void cleanup()
    {
        // Taken down from the top, because each layer was given a raw pointer to the one below it.
        m_controller.reset();
        m_repository.reset();
        m_client.reset();
    }

    // Blank fields (spaces count as blank) are refused before anything is sent.
    void blankFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both blank") << QString() << QString();
        QTest::newRow("no password") << "someone@example.com"
                                     << "   ";
        QTest::newRow("no e-mail") << " "
                                   << "secret-123";
    }
    void blankFieldsAreRefused()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        // The state lives inside the test function, so it is gone before cleanup destroys the
        // controller it points to.
        LoginPageState state(LoginPageState::Services{m_controller.get()});
        QSignalSpy messages(&state, &LoginPageState::message);
        state.setEmail(email);
        state.setPassword(password);
        state.submit();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("请输入邮箱和密码"));
        QVERIFY(!state.busy());
        // An idle controller shows that the refusal came from the screen's state and that no
        // sign-in was begun.
        QCOMPARE(m_controller->status(), AuthController::Status::Idle);
    }

    // Signing up (trimmed fields), then signing in with a wrong password and with the right
    // one; a second press while the first is under way sends nothing more.
    void signUpThenSignIn()
    {
        // A new address for each run, since signing up needs one that is not registered yet.
        const QString email = LocalBackend::freshEmail();
        LoginPageState state(LoginPageState::Services{m_controller.get()});
        QSignalSpy messages(&state, &LoginPageState::message);
        QCOMPARE(state.title(), QStringLiteral("登录"));
        state.switchMode();
        QVERIFY(state.signUpMode());
        QCOMPARE(state.title(), QStringLiteral("注册账号"));

        // The blanks are added on purpose: the session's e-mail is later compared with the
        // unpadded one.
        state.setEmail(QStringLiteral("  ") + email + QStringLiteral(" "));
        state.setPassword(QStringLiteral("secret-123"));
        state.submit();
        QVERIFY(state.busy());
        state.submit(); // ignored while busy
        QTRY_VERIFY(!state.busy());
        QVERIFY(messages.isEmpty());
        QCOMPARE(m_client->currentUserId().isEmpty(), false);
        QCOMPARE(m_client->auth().currentSession()->email, email);

        // Without signing out, the session from the sign-up would remain, and the later wait for a
        // session would succeed at once without proving anything.
        awaitSignOut();
        // Switches back to signing in. The e-mail field keeps its text, so only the password is
        // set for the next two attempts.
        state.switchMode();
        state.setPassword(QStringLiteral("wrong-password"));
        state.submit();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages.at(0).at(0).toString().startsWith(QStringLiteral("操作失败: ")));
        QVERIFY(!state.busy());
        QVERIFY(!m_client->auth().currentSession());

        state.setPassword(QStringLiteral("secret-123"));
        state.submit();
        QTRY_VERIFY(m_client->auth().currentSession().has_value());
        // Still the one message from the wrong password; the successful sign-in added none.
        QCOMPARE(messages.size(), 1);
    }

private:
    // Kept out of the private slots because Qt Test would otherwise run it as a test of its own.
    void awaitSignOut()
    {
        m_controller->signOut();
        QTRY_VERIFY(!m_client->auth().currentSession());
    }
};

QTEST_GUILESS_MAIN(TestLoginPageState)
#include "tst_login_page_state.moc"
