/*
 * Types into the sign-in form, presses its buttons by object name and checks the outcome by the
 * router's location and the list of messages shown. A fresh harness starts before each test and is
 * destroyed after it, so accounts, messages and typed text do not pass from one test to the next.
 * Tests that need an existing account call registerUser before they type, because it signs up,
 * signs out and waits to be back at "/login".
 */
#include "qml_harness.h"

#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/router/app_router.h"
#include "features/auth/controller/auth_controller.h"

#include <QQmlProperty>
#include <QTest>

// The sign-in screen against the real embedded backend.
class TestLoginPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;
    const QString email = QStringLiteral("mei@example.com");
    const QString password = QStringLiteral("secret-123");

    // Waits for the item before reading it and gives an empty string if it does not appear, so a
    // comparison fails with a readable value instead of reading from a null item.
    QString text(const QString &objectName) const
    {
        QQuickItem *item = h->waitFor(objectName);
        return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString();
    }

    // A registered user who is signed out again, so the screen starts at sign-in.
    void registerUser()
    {
        QVERIFY(h->signUp(email, password));
        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        // The router follows the sign-out through the event loop, so the location is polled and
        // not read once.
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
    }
    void cleanup() { h.reset(); }

    void opensOnSignInWithoutSession()
    {
        QCOMPARE(h->location(), QStringLiteral("/login"));
        QCOMPARE(text(QStringLiteral("loginTitle")), QStringLiteral("登录"));
        // The button's caption has a blank between its two characters and the title has none.
        QCOMPARE(text(QStringLiteral("submitButton")), QStringLiteral("登 录"));
    }

    void missingFieldIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("typedPassword");
        QTest::newRow("only an e-mail") << "mei@example.com"
                                        << "";
        QTest::newRow("only a password") << ""
                                         << "secret-123";
        // Three and two blanks are not empty strings, yet they must be refused with the same
        // message as an empty field.
        QTest::newRow("blanks only") << "   "
                                     << "  ";
    }
    void missingFieldIsRefusedBeforeSending()
    {
        QFETCH(QString, typedEmail);
        QFETCH(QString, typedPassword);
        QVERIFY(h->type(QStringLiteral("emailFieldInput"), typedEmail));
        QVERIFY(h->type(QStringLiteral("passwordFieldInput"), typedPassword));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // Comparing the whole list also fails if a second message appears.
        QTRY_COMPARE(h->messages(), QStringList{QStringLiteral("请输入邮箱和密码")});
        // The message alone does not tell whether a request was made, so the controller must also
        // still stand at Idle.
        QCOMPARE(h->root().authController()->status(), AuthController::Status::Idle);
        QCOMPARE(h->location(), QStringLiteral("/login"));
    }

    void wrongPasswordShowsTheBackendsText()
    {
        registerUser();
        // What the backend itself says about a wrong password.
        auto direct = awaitResult(h->root().client()->auth().signInWithPassword(email, QStringLiteral("wrong-pass")));
        // Index 1 is the error side of the result. It is checked first because std::get<1> throws
        // when the other side is held.
        QCOMPARE(direct.index(), std::size_t(1));
        const QString backendText = std::get<1>(direct).message();
        // An empty text would let the comparison below pass on the prefix alone.
        QVERIFY(!backendText.isEmpty());

        QVERIFY(h->type(QStringLiteral("emailFieldInput"), email));
        QVERIFY(h->type(QStringLiteral("passwordFieldInput"), QStringLiteral("wrong-pass")));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_COMPARE(h->messages(), QStringList{QStringLiteral("操作失败: ") + backendText});
        QCOMPARE(h->location(), QStringLiteral("/login"));
        // The fields keep their texts and the button can be pressed again.
        QCOMPARE(QQmlProperty::read(h->find(QStringLiteral("emailFieldInput")), QStringLiteral("text")).toString(),
                 email);
        QVERIFY(h->find(QStringLiteral("submitButton")));
    }

    void rightPasswordLandsOnTheMainLayout()
    {
        registerUser();
        QVERIFY(h->type(QStringLiteral("emailFieldInput"), QStringLiteral("  ") + email));
        // A trailing blank is not part of the password that is sent.
        QVERIFY(h->type(QStringLiteral("passwordFieldInput"), password + QStringLiteral(" ")));

        // While the request is under way, a progress indicator stands where the button was.
        bool progressInPlaceOfButton = false;
        // Connected before the click, since the request may be over before a later look at the
        // screen. The items are examined at the moment the controller reports progress.
        connect(h->root().authController(), &AuthController::changed, this, [&] {
            if (h->root().authController()->inProgress())
                progressInPlaceOfButton =
                    h->find(QStringLiteral("submitProgress")) && !h->find(QStringLiteral("submitButton"));
        });
        QVERIFY(h->click(QStringLiteral("submitButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(h->waitFor(QStringLiteral("mainTabBar")));
        // Read after the arrival at "/", when the in-progress change has already been seen.
        QVERIFY(progressInPlaceOfButton);
        QVERIFY(h->messages().isEmpty());
    }

    void signUpModeCreatesAnAccountAndSignsIn()
    {
        // Typed while still in sign-in mode, so that the switch has a text to keep.
        QVERIFY(h->type(QStringLiteral("emailFieldInput"), QStringLiteral("new@example.com")));
        QVERIFY(h->click(QStringLiteral("switchModeButton")));
        QTRY_COMPARE(text(QStringLiteral("loginTitle")), QStringLiteral("注册账号"));
        QCOMPARE(text(QStringLiteral("switchModeButton")), QStringLiteral("已有账号？返回登录"));
        // Switching keeps what was typed.
        QCOMPARE(QQmlProperty::read(h->find(QStringLiteral("emailFieldInput")), QStringLiteral("text")).toString(),
                 QStringLiteral("new@example.com"));
        QVERIFY(h->type(QStringLiteral("passwordFieldInput"), password));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // No separate sign-in follows: arriving at "/" shows that signing up also opened the
        // session.
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
    }

    void registeredAddressIsRefusedWithTheBackendsText()
    {
        registerUser();
        QVERIFY(h->click(QStringLiteral("switchModeButton")));
        QVERIFY(h->type(QStringLiteral("emailFieldInput"), email));
        QVERIFY(h->type(QStringLiteral("passwordFieldInput"), password));
        QVERIFY(h->click(QStringLiteral("submitButton")));
        // Waiting for one message first makes constFirst() valid in the lines below.
        QTRY_COMPARE(h->messages().size(), 1);
        QVERIFY(h->messages().constFirst().startsWith(QStringLiteral("操作失败: ")));
        // A message longer than the prefix carries some backend text, without fixing its wording
        // here.
        QVERIFY(h->messages().constFirst().size() > QStringLiteral("操作失败: ").size());
        QCOMPARE(h->location(), QStringLiteral("/login"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
