/*
 * Each data row of the main test builds a router, walks it to a starting screen, triggers one
 * action by name, and checks both the returned flag and the final location. A router and its
 * shortcuts live for a single row, so rows cannot influence one another. The other two tests do
 * without navigation: one walks the static definitions for unusable or repeated keys, the other
 * reads tooltips from a table whose router getter returns null.
 */
#include "app/program_routes.h"
#include "core/router/app_router.h"
#include "core/view/app_shortcuts.h"

#include <QKeySequence>
#include <QSet>
#include <QTest>

// What each keyboard shortcut does when the screen on top leaves it to the table: which
// screen it opens from where, and where it does nothing because it would throw away a form.
class TestAppShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where acted is false, the expected location is the one the steps left, so a refused action
    // must neither report success nor navigate.
    void fallback_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("steps"); // "go:<location>" or "push:<location>"
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QString>("location");

        QTest::newRow("Ctrl+N on a tab opens the entry screen")
            << true << QStringList{"go:/transactions"} << "newTransaction" << true << "/add_transaction";
        QTest::newRow("Ctrl+N on the AI report opens the entry screen")
            << true << QStringList{"push:/ai"} << "newTransaction" << true << "/add_transaction";
        QTest::newRow("Ctrl+N above an open editor does nothing")
            << true << QStringList{"push:/add_account"} << "newTransaction" << false << "/add_account";
        QTest::newRow("Ctrl+N on the entry screen does nothing")
            << true << QStringList{"push:/add_transaction"} << "newTransaction" << false << "/add_transaction";
        QTest::newRow("Ctrl+I on a tab opens the import")
            << true << QStringList{"go:/budgets"} << "import" << true << "/import";
        QTest::newRow("Ctrl+I above an open editor does nothing")
            << true << QStringList{"push:/add_transaction"} << "import" << false << "/add_transaction";
        // Without steps a signed-in router stands at "/", so this row starts from the overview.
        QTest::newRow("Ctrl+3 opens the budget tab") << true << QStringList{} << "tab3" << true << "/budgets";
        QTest::newRow("Ctrl+5 opens the statistics tab")
            << true << QStringList{"go:/cashbacks"} << "tab5" << true << "/statistics";
        QTest::newRow("Ctrl+1 leaves the AI report for the overview")
            << true << QStringList{"push:/ai"} << "tab1" << true << "/";
        // The flag tells whether something changed, so asking for the tab already on top gives
        // false.
        QTest::newRow("Ctrl+2 on its own tab changes nothing")
            << true << QStringList{"go:/transactions"} << "tab2" << false << "/transactions";
        QTest::newRow("Ctrl+2 above an open editor keeps the editor")
            << true << QStringList{"push:/add_investment"} << "tab2" << false << "/add_investment";
        // The go sets the screen underneath and the push puts the editor above it, so closing has
        // to return to /transactions and not to "/".
        QTest::newRow("Escape closes an editor")
            << true << QStringList{"go:/transactions", "push:/add_transaction"} << "back" << true << "/transactions";
        QTest::newRow("Escape closes the AI report") << true << QStringList{"push:/ai"} << "back" << true << "/";
        QTest::newRow("Escape on a tab does nothing")
            << true << QStringList{"go:/cashbacks"} << "back" << false << "/cashbacks";
        // The focus request travels as a query within the location, so the comparison covers it
        // along with the path.
        QTest::newRow("Ctrl+F leads to the ledger with its search field focused")
            << true << QStringList{} << "find" << true << "/transactions?focus=search";
        QTest::newRow("Ctrl+Shift+F leads to the ledger with its type filter focused")
            << true << QStringList{} << "findType" << true << "/transactions?focus=filter";
        QTest::newRow("F5 is only for screens that refresh")
            << true << QStringList{"go:/transactions"} << "refresh" << false << "/transactions";
        // No step leads to /login: the router ends up there by itself when the sign-in callback
        // returns false.
        QTest::newRow("signed out, Ctrl+N stays on the sign-in screen")
            << false << QStringList{} << "newTransaction" << false << "/login";
        QTest::newRow("signed out, Ctrl+2 stays on the sign-in screen")
            << false << QStringList{} << "tab2" << false << "/login";
        QTest::newRow("an unknown action does nothing") << true << QStringList{} << "launchRocket" << false << "/";
    }
    void fallback()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, steps);
        QFETCH(QString, action);
        QFETCH(bool, acted);
        QFETCH(QString, location);

        AppRouter router(programRoutes(), [signedIn] { return signedIn; });
        for (const QString &step : steps) {
            // Takes everything after the first colon, so "push:/ai" gives "/ai" and a further
            // colon in a location would survive.
            const QString target = step.section(u':', 1);
            if (step.startsWith(QLatin1String("push:")))
                router.push(target);
            else
                router.go(target);
        }
        // The getter hands out the address of the local router, which is declared first and
        // therefore outlives the shortcuts.
        AppShortcuts shortcuts([&router] { return &router; });
        QCOMPARE(shortcuts.trigger(action), acted);
        QCOMPARE(router.location(), location);
    }

    // Keys are compared as parsed sequences and not as text, so "Ctrl+N" and "ctrl+n" would count
    // as the same key. The set spans all definitions, and a key listed twice within one action
    // fails too.
    void everyKeyBelongsToOneAction()
    {
        QSet<QKeySequence> seen;
        for (const auto &definition : AppShortcuts::definitions()) {
            for (const QString &text : definition.sequences) {
                const QKeySequence sequence(text);
                // Text that Qt cannot parse ends up as an empty sequence or as Qt::Key_unknown;
                // either would leave the action without a working key.
                QVERIFY2(!sequence.isEmpty() && sequence[0].key() != Qt::Key_unknown, qPrintable(text));
                QVERIFY2(!seen.contains(sequence), qPrintable(text + " is taken twice"));
                seen.insert(sequence);
            }
        }
    }

    void tooltipsShowTheKeys()
    {
        // The tooltip is put together from the text and the table, so a getter without a router is
        // enough.
        AppShortcuts shortcuts([] { return nullptr; });
        QCOMPARE(shortcuts.tooltip(QStringLiteral("记一笔"), QStringLiteral("newTransaction")),
                 QStringLiteral("记一笔 (Ctrl+N)"));
        QCOMPARE(shortcuts.tooltip(QStringLiteral("返回"), QStringLiteral("back")), QStringLiteral("返回 (Esc)"));
        QCOMPARE(shortcuts.tooltip(QStringLiteral("导出CSV数据"), QStringLiteral("export")),
                 QStringLiteral("导出CSV数据 (Ctrl+E)"));
        QCOMPARE(shortcuts.tooltip(QStringLiteral("预算"), QStringLiteral("tab3")), QStringLiteral("预算 (Ctrl+3)"));
        // An action the table does not know gives the bare text, without empty brackets behind it.
        QCOMPARE(shortcuts.tooltip(QStringLiteral("更多"), QStringLiteral("noSuchAction")), QStringLiteral("更多"));
    }
};

QTEST_MAIN(TestAppShortcuts)
#include "tst_app_shortcuts.moc"
