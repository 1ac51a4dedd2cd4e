/*
 * Drives AppRouter through go, push, pop and refresh and checks what it then reports: the
 * location, the root entries, and the shell entries stacked inside the main layout. Each test
 * builds its own router over the same small route table, with a guard callback that reads
 * m_signedIn whenever the router calls it. A test therefore sets the flag before it builds the
 * router, and calls refresh() after changing it later. Entries come back as QVariant maps, so
 * their fields are looked up by name.
 */
#include "core/router/app_router.h"

#include <QSignalSpy>
#include <QTest>

// The router against a session flag the test flips, as the backend client's sign-in would.
class TestAppRouter : public QObject
{
    Q_OBJECT

    bool m_signedIn = false;

    // A table like the program's: the sign-in screen, tabs, and screens above them, one of
    // them built for one record.
    static RouteTable routes()
    {
        // The two helpers differ only in placement: a Shell route is stacked inside the main
        // layout and appears in shellEntries(), while a Root route gets its own entry in
        // rootEntries().
        const auto shell = [](const char *path, const char *page) {
            return RouteDefinition{QLatin1String(path), QLatin1String(page), QString(), RoutePlacement::Shell};
        };
        const auto root = [](const char *path, const char *page) {
            return RouteDefinition{QLatin1String(path), QLatin1String(page), QString(), RoutePlacement::Root};
        };
        // The /add_cashback row is written out because it also names a query parameter and a
        // message: opened without a numeric expenseId, it has to end in an error screen, which
        // errorScreens() checks.
        return RouteTable({root("/login", "LoginPage"),
                           shell("/", "AccountListPage"),
                           shell("/transactions", "TransactionListPage"),
                           shell("/budgets", "BudgetDashboardPage"),
                           shell("/cashbacks", "CashbackDashboardPage"),
                           shell("/statistics", "StatisticsDashboardPage"),
                           shell("/ai", "AiAnalysisPage"),
                           root("/add_account", "AddAccountPage"),
                           root("/add_transaction", "AddTransactionPage"),
                           root("/add_budget", "AddBudgetPage"),
                           {QStringLiteral("/add_cashback"), QStringLiteral("AddCashbackPage"), QString(),
                            RoutePlacement::Root, QStringLiteral("expenseId"), QStringLiteral("缺少支出单号")}});
    }

    // An entry that is not a map, or has no such field, gives an empty string instead of a
    // failure.
    static QString key(const QVariant &entry, const char *name)
    {
        return entry.toMap().value(QLatin1String(name)).toString();
    }

private Q_SLOTS:
    void guardRedirects_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("landed");

        QTest::newRow("signed out, home") << false << "/"
                                          << "/login";
        QTest::newRow("signed out, a tab") << false << "/transactions"
                                           << "/login";
        QTest::newRow("signed out, an editor") << false << "/add_account"
                                               << "/login";
        // The guard comes before the lookup: a signed-out user gets the sign-in screen even for a
        // path the table does not have, not an error screen.
        QTest::newRow("signed out, unknown path") << false << "/nowhere"
                                                  << "/login";
        QTest::newRow("signed out, sign-in screen") << false << "/login"
                                                    << "/login";
        // The guard also works the other way: a signed-in user who asks for the sign-in screen is
        // sent home.
        QTest::newRow("signed in, sign-in screen") << true << "/login"
                                                   << "/";
        QTest::newRow("signed in, a tab") << true << "/budgets"
                                          << "/budgets";
        // The location keeps its query string, so it still identifies the record.
        QTest::newRow("signed in, cashback form") << true << "/add_cashback?expenseId=41"
                                                  << "/add_cashback?expenseId=41";
    }
    void guardRedirects()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, requested);
        QFETCH(QString, landed);
        // Set before the router is built, because a new router already shows something:
        // tabsShareOneMainLayout() finds the main layout without calling go() first.
        m_signedIn = signedIn;
        AppRouter router(routes(), [this] { return m_signedIn; });
        router.go(requested);
        QCOMPARE(router.location(), landed);
    }

    void signingInAndOutRunsTheGuardAgain()
    {
        m_signedIn = false;
        AppRouter router(routes(), [this] { return m_signedIn; });
        router.go(QStringLiteral("/transactions"));
        QCOMPARE(router.location(), QStringLiteral("/login"));

        // After signing in the user is at the home location, not where they first asked to go.
        m_signedIn = true;
        // A plain bool notifies nobody, so the router has to be told to ask the guard again.
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/"));

        // Builds up both levels, a tab in the main layout and an editor above it, so that signing
        // out has something to clear: afterwards one root entry is left and there is nothing to go
        // back to.
        router.go(QStringLiteral("/statistics"));
        router.push(QStringLiteral("/add_budget"));
        m_signedIn = false;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(router.rootEntries().size(), 1);
        QVERIFY(!router.canPop());
    }

    void tabsShareOneMainLayout()
    {
        m_signedIn = true;
        AppRouter router(routes(), [this] { return m_signedIn; });
        const QString layoutKey = key(router.rootEntries().constFirst(), "key");
        QCOMPARE(key(router.rootEntries().constFirst(), "page"), QStringLiteral("MainLayout"));

        router.go(QStringLiteral("/cashbacks"));
        // An unchanged key means the layout's entry was kept while the screen inside it was
        // replaced.
        QCOMPARE(key(router.rootEntries().constFirst(), "key"), layoutKey);
        QCOMPARE(router.shellPath(), QStringLiteral("/cashbacks"));
        QCOMPARE(key(router.shellEntries().constFirst(), "page"), QStringLiteral("CashbackDashboardPage"));
    }

    // Going to the location already shown (tapping the selected tab) keeps its screen: no
    // change, no new entry. Anywhere else, or with the tab's screen under a pushed one, it moves.
    void goingWhereTheUserIsChangesNothing()
    {
        m_signedIn = true;
        AppRouter router(routes(), [this] { return m_signedIn; });
        router.go(QStringLiteral("/transactions"));
        const QString screenKey = key(router.shellEntries().constFirst(), "key");
        // Created after the first go(), so that move is not counted.
        QSignalSpy changed(&router, &AppRouter::changed);

        router.go(QStringLiteral("/transactions"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(key(router.shellEntries().constFirst(), "key"), screenKey);

        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/ai"));
        router.go(QStringLiteral("/"));
        // One change each for going home, pushing /ai and going home again. The last one counts
        // although home was already underneath, because the location was /ai.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(router.location(), QStringLiteral("/"));
    }

    void pushAndPop()
    {
        m_signedIn = true;
        AppRouter router(routes(), [this] { return m_signedIn; });

        // The AI report opens inside the main layout, above the asset overview.
        router.push(QStringLiteral("/ai"));
        // /ai is a Shell route, so the root stack still holds just the main layout, while the
        // shell stack holds home and /ai.
        QCOMPARE(router.rootEntries().size(), 1);
        QCOMPARE(router.shellEntries().size(), 2);
        QCOMPARE(router.shellPath(), QStringLiteral("/ai"));

        // An editor opens above the main layout and carries the record it was given.
        router.push(QStringLiteral("/add_transaction"), QVariant(QStringLiteral("record")));
        QCOMPARE(router.rootEntries().size(), 2);
        QCOMPARE(router.rootEntries().constLast().toMap().value(QStringLiteral("extra")).toString(),
                 QStringLiteral("record"));
        QCOMPARE(router.location(), QStringLiteral("/add_transaction"));

        // The topmost screen goes first: the editor leaves the root stack, then /ai leaves the
        // shell stack, which brings back home.
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/ai"));
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/"));
        QVERIFY(!router.canPop());
        QSignalSpy changed(&router, &AppRouter::changed);
        // With nothing left to pop, the call is ignored and no signal is sent.
        router.pop();
        QCOMPARE(changed.count(), 0);
    }

    void errorScreens_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("unknown path") << "/does-not-exist";
        QTest::newRow("cashback form without id") << "/add_cashback";
        QTest::newRow("cashback form with a non-number id") << "/add_cashback?expenseId=abc";
    }
    void errorScreens()
    {
        QFETCH(QString, location);
        m_signedIn = true;
        AppRouter router(routes(), [this] { return m_signedIn; });
        // A location that cannot be shown is not refused: push() still adds an entry on top of the
        // root stack, of kind "error". Only the presence of a message is checked, so its wording
        // can change freely.
        router.push(location);
        const QVariantMap top = router.rootEntries().constLast().toMap();
        QCOMPARE(top.value(QStringLiteral("kind")).toString(), QStringLiteral("error"));
        QCOMPARE(top.value(QStringLiteral("page")).toString(), QStringLiteral("RouteErrorPage"));
        QVERIFY(!top.value(QStringLiteral("error")).toString().isEmpty());
    }

    void queryParameterReachesTheScreen()
    {
        m_signedIn = true;
        AppRouter router(routes(), [this] { return m_signedIn; });
        router.push(QStringLiteral("/add_cashback?expenseId=41"));
        const QVariantMap query = router.rootEntries().constLast().toMap().value(QStringLiteral("query")).toMap();
        // toString() lets the comparison hold whether the map carries the id as text or as a
        // number.
        QCOMPARE(query.value(QStringLiteral("expenseId")).toString(), QStringLiteral("41"));
    }
};

// The tests need an event loop but no GUI, hence the guiless main. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
