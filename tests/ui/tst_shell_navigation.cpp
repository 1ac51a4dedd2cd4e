/*
 * Checks where the router lets a user go with and without a session, and how the tab bar, the
 * theme and the main layout's start signal behave around it. Each test begins signed out in a new
 * harness, and those that need the main layout sign up first. Navigation comes both from direct
 * router calls and from clicks on items, and the location is the common measure. AppContext and
 * ThemeController are reached through instance() and not through the harness.
 */
#include "qml_harness.h"

#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/router/app_router.h"
#include "core/view/app_context.h"
#include "core/view/theme_controller.h"

#include <QQmlProperty>
#include <QTest>

// Routing and the main layout as a user meets them, against the real embedded backend.
class TestShellNavigation : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    // Asked from the current harness on each call, since init replaces the harness and a kept
    // pointer would belong to the old one.
    AppRouter *router() { return h->root().router(); }

    // A tab that does not exist counts as not selected, so this can be polled while the main
    // layout is still being built.
    bool tabSelected(const QString &path)
    {
        QQuickItem *tab = h->find(QStringLiteral("tab_") + path);
        return tab && QQmlProperty::read(tab, QStringLiteral("selected")).toBool();
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
    }
    void cleanup() { h.reset(); }

    void signedOutUserOnlyReachesSignIn()
    {
        // The unknown path is in the list on purpose: without a session it leads to sign-in and
        // not to the route error screen.
        for (const QString &path : {u"/"_qs, u"/transactions"_qs, u"/add_account"_qs, u"/nowhere"_qs}) {
            router()->go(path);
            // Compared without polling, so the redirect has to be finished when go() returns.
            QCOMPARE(h->location(), QStringLiteral("/login"));
        }
        QVERIFY(h->waitFor(QStringLiteral("loginTitle")));
    }

    void signingInLandsOnHomeAndSigningOutReturnsToSignIn()
    {
        // Asked for while signed out and not remembered: the sign-up below ends at "/", not at
        // "/transactions".
        router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->signUp(QStringLiteral("a@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(h->waitFor(QStringLiteral("mainTabBar")));

        // A signed-in user sent to the sign-in screen lands at home.
        router()->go(QStringLiteral("/login"));
        QCOMPARE(h->location(), QStringLiteral("/"));

        // Signing out from an editor above the main layout still ends on the sign-in screen.
        router()->push(QStringLiteral("/add_account"));
        QCOMPARE(h->location(), QStringLiteral("/add_account"));
        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
        QVERIFY(h->waitFor(QStringLiteral("loginTitle")));
        // The main layout has to go away with the session, not just lie hidden under the sign-in
        // screen.
        QVERIFY(!h->find(QStringLiteral("mainTabBar")));
    }

    // Switching between light and dark while the window is shown is one cross-fade of the
    // whole window over 200 ms: the colours change under a picture of the old ones that fades.
    void themeChangeFadesTheWholeWindowTogether()
    {
        QVERIFY(h->signUp(QStringLiteral("theme@example.com"), QStringLiteral("secret-123")));
        QTRY_VERIFY(h->find(QStringLiteral("mainTabBar")));
        ThemeController *theme = ThemeController::instance();
        // Starting from the current theme makes the test work on a light and on a dark system
        // alike.
        const bool wasDark = theme->dark();

        theme->setMode(wasDark ? ThemeController::Mode::Light : ThemeController::Mode::Dark);
        QQuickItem *fade = h->waitFor(QStringLiteral("themeFade"), 1000);
        QVERIFY(fade);
        // The new theme already applies while the fading picture is still there.
        QCOMPARE(theme->dark(), !wasDark);
        bool seenHalfway = false;
        QVERIFY(h->waitUntil(
            [&] {
                const double opacity = fade->opacity();
                // Sampled at each poll: an opacity of 0.5 sets the flag, while a jump straight
                // from 1 to 0 never does.
                seenHalfway = seenHalfway || (opacity > 0.05 && opacity < 0.95);
                // Waiting ends when the picture is hidden; 2000 ms is ten times the length of the
                // fade, to allow for slow machines.
                return !fade->isVisible();
            },
            2000));
        QVERIFY(seenHalfway);

        // The mode belongs to a shared instance, so it is put back for the tests that follow.
        // Getting wasDark again relies on the test having started in System mode.
        theme->setMode(ThemeController::Mode::System);
        QTRY_COMPARE(theme->dark(), wasDark);
    }

    void tabsFollowTheLocation()
    {
        QVERIFY(h->signUp(QStringLiteral("b@example.com"), QStringLiteral("secret-123")));
        QTRY_VERIFY(h->find(QStringLiteral("mainTabBar")));
        QTRY_VERIFY(tabSelected(QStringLiteral("/")));

        QVERIFY(h->click(QStringLiteral("tab_/transactions")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QTRY_VERIFY(tabSelected(QStringLiteral("/transactions")));
        QVERIFY(!tabSelected(QStringLiteral("/")));

        QVERIFY(h->click(QStringLiteral("tab_/statistics")));
        QTRY_COMPARE(h->location(), QStringLiteral("/statistics"));
        QTRY_VERIFY(tabSelected(QStringLiteral("/statistics")));

        // The AI report opens inside the main layout and selects the first tab.
        router()->go(QStringLiteral("/"));
        // Pushed from home, so the location left by the statistics tab plays no part in the
        // selection.
        router()->push(QStringLiteral("/ai"));
        QTRY_COMPARE(h->location(), QStringLiteral("/ai"));
        QVERIFY(h->find(QStringLiteral("mainTabBar")));
        QTRY_VERIFY(tabSelected(QStringLiteral("/")));
    }

    void unknownPathOffersTheWayHome()
    {
        QVERIFY(h->signUp(QStringLiteral("c@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        router()->push(QStringLiteral("/no/such/screen"));
        // With a session an unknown path shows the error screen, where a signed-out user is sent
        // to sign-in.
        QVERIFY(h->waitFor(QStringLiteral("routeErrorText")));
        QVERIFY(h->click(QStringLiteral("routeErrorHomeButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(h->waitFor(QStringLiteral("mainTabBar")));
    }

    void startHookRunsOncePerMainLayout()
    {
        int started = 0;
        // Connected before the sign-up, which is what brings up the first main layout.
        connect(AppContext::instance(), &AppContext::mainLayoutStarted, this, [&] { ++started; });
        QVERIFY(h->signUp(QStringLiteral("d@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(started, 1);
        QVERIFY(h->click(QStringLiteral("tab_/budgets")));
        QTRY_COMPARE(h->location(), QStringLiteral("/budgets"));
        // Leaves time for an unwanted second signal after the tab change, which stays within the
        // same main layout.
        QTest::qWait(100);
        QCOMPARE(started, 1);

        // Signing out and in again makes the main layout anew, and the hook runs again.
        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
        // Signs in through the client and not through the form, so the main layout has to appear
        // from the session change alone.
        auto signedIn =
            awaitResult(h->root().client()->auth().signInWithPassword(u"d@example.com"_qs, u"secret-123"_qs));
        QCOMPARE(signedIn.index(), std::size_t(0));
        // The count goes from 1 to 2: one start for each of the two main layouts.
        QTRY_COMPARE(started, 2);
    }
};

QTEST_MAIN(TestShellNavigation)
#include "tst_shell_navigation.moc"
