/*
 * Checks the desktop behaviour of the main window from two sides. The place tests read or write
 * the saved window place through a PreferencesStore of their own, in the same data directory that
 * is handed to the harness, and compare it with the real window geometry. The keyboard tests start
 * from signedInAtHome, send key presses to the active window and wait for the router, an item or
 * the focus to follow. Each test owns its harness, and its destruction stands for quitting the
 * application.
 */
#include "qml_harness.h"

#include "app/app_container.h"
#include "app/window_place_keeper.h"
#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/router/app_router.h"
#include "core/store/preferences_store.h"
#include "core/view/window_place.h"
#include "features/account/controller/accounts_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/view/transaction_list_page_state.h"
#include "recording_sharer.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScreen>
#include <QTest>

// The main window as a desktop user meets it: where it opens and that it keeps its place
// across restarts, and the keyboard: each shortcut reaching its screen, Escape and Alt+Left
// closing what was pushed or opened, Tab moving through a form.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QRect primaryArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Reads the saved place without a window. A failed read and a key with no value both give
    // nullopt; otherwise fromText decides what the stored text means.
    static std::optional<WindowPlace> storedPlace(const QString &dataDir)
    {
        PreferencesStore store(dataDir + QStringLiteral("/preferences"));
        const auto text = awaitResult(store.getString(QString::fromLatin1(WindowPlaceKeeper::preferenceKey)));
        // Two layers are tested in order: index 0 means the read succeeded, and the value inside
        // may still be empty. Taking std::get<0> before the index test could throw.
        if (text.index() != 0 || !std::get<0>(text))
            return std::nullopt;
        return WindowPlace::fromText(*std::get<0>(text));
    }

    // Takes raw text and not a WindowPlace, so that a damaged value can be stored too. It has to
    // run before the harness starts, because the window is placed at start.
    static void storePlace(const QString &dataDir, const QString &text)
    {
        PreferencesStore store(dataDir + QStringLiteral("/preferences"));
        QVERIFY(!awaitFailure(store.setString(QString::fromLatin1(WindowPlaceKeeper::preferenceKey), text)));
    }

    // A signed-in user at home, the window active so that its shortcuts fire.
    std::unique_ptr<QmlHarness> signedInAtHome(const QString &email)
    {
        // Returns null if the start, the sign-up, the activation or the wait for the tab bar
        // fails, so callers check the pointer before using it.
        auto h = std::make_unique<QmlHarness>();
        if (!h->start() || !h->signUp(email, QStringLiteral("secret-123")))
            return nullptr;
        // Activation is only a request to the window system, hence the wait that follows it.
        h->window()->requestActivate();
        if (!QTest::qWaitForWindowActive(h->window()) || !h->waitFor(QStringLiteral("mainTabBar")))
            return nullptr;
        return h;
    }

    // Presses keys once the screen has settled, so the press reaches the screen now on top.
    static void press(QmlHarness &h, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A fixed wait, paid on each press: the five tab shortcuts below spend 5 x 350 ms, or 1.75
        // s, here.
        QTest::qWait(350);
        QTest::keyClick(h.window(), key, modifiers);
    }

    // Climbs from the item with the active focus to the nearest ancestor that has an object name,
    // so focus on an unnamed inner item counts for the control around it. The result is empty when
    // nothing has the focus or no ancestor is named.
    static QString focusedName(QmlHarness &h)
    {
        for (QQuickItem *item = h.window()->activeFocusItem(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return {};
    }

private Q_SLOTS:
    void savedPlaceOpensTheWindow_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QRect>("expected"); // empty: the first-start place
        QTest::addColumn<bool>("maximized");

        QTest::newRow("where it was left")
            << WindowPlace{QRect(50, 60, 400, 560), false}.toText() << QRect(50, 60, 400, 560) << false;
        // The rectangle is the normal place stored beside the maximised flag. The empty expected
        // value is not used in this row, as geometry is compared only for a window that is not
        // maximised.
        QTest::newRow("maximised") << WindowPlace{QRect(50, 60, 400, 560), true}.toText() << QRect() << true;
        // The size is the same as in the first row; only the position, 5000 by 3000, puts it off
        // the screens.
        QTest::newRow("on a monitor no longer attached: as at first start")
            << WindowPlace{QRect(5000, 3000, 400, 560), false}.toText() << QRect() << false;
        // The JSON breaks off after its first key, so it cannot be parsed.
        QTest::newRow("a damaged saved place: as at first start") << QStringLiteral("{\"x\": ") << QRect() << false;
    }
    void savedPlaceOpensTheWindow()
    {
        QFETCH(QString, saved);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);

        // Declared before the harness and so destroyed after it: the directory outlives the window
        // that saves into it.
        QTemporaryDir dataDir;
        storePlace(dataDir.path(), saved);
        QmlHarness h(dataDir.path());
        // With no window size set by the harness, the saved or first-start place decides the
        // geometry. This has to be done before start().
        h.windowSize.reset();
        QVERIFY(h.start());
        // The window system may apply the maximised state later, so it is polled.
        QTRY_COMPARE(h.window()->windowStates().testFlag(Qt::WindowMaximized), maximized);
        // An empty expected rectangle is replaced by the first-start place for the screen this
        // test runs on, so no screen size is written into the table.
        if (!maximized)
            QCOMPARE(h.window()->geometry(), expected.isEmpty() ? WindowPlace::firstStart(primaryArea()) : expected);
        QVERIFY(h.window()->minimumSize() == WindowPlace::minimumSize);
    }

    void placeIsKeptForTheNextStart()
    {
        QTemporaryDir dataDir;
        const QRect moved(30, 70, 420, 560);
        {
            // The inner scope ends this harness before the next one opens the same directory, as a
            // real restart would.
            QmlHarness first(dataDir.path());
            first.windowSize.reset();
            QVERIFY(first.start());
            QCOMPARE(first.window()->geometry(), WindowPlace::firstStart(primaryArea()));
            first.window()->setGeometry(moved);
            // Quitting at once still keeps the new place.
        }
        {
            QmlHarness second(dataDir.path());
            second.windowSize.reset();
            QVERIFY(second.start());
            // The rectangle can only have come from the data directory, the one thing both
            // harnesses share.
            QTRY_COMPARE(second.window()->geometry(), moved);
            second.window()->showMaximized();
            // The state must have arrived before the scope closes, or the window could be torn
            // down while still in its normal state.
            QTRY_VERIFY(second.window()->windowStates().testFlag(Qt::WindowMaximized));
        }
        // Maximised, and the normal place to return to is still the one the user chose.
        const auto kept = storedPlace(dataDir.path());
        QVERIFY(kept);
        // Maximising changed the window's geometry, but the stored rectangle must still be 30, 70,
        // 420 x 560.
        QCOMPARE(kept->geometry, moved);
        QVERIFY(kept->maximized);
    }

    void shortcutsReachTheirScreens()
    {
        auto h = signedInAtHome(QStringLiteral("keys@example.com"));
        QVERIFY(h);
        AppRouter *router = h->root().router();

        // Home comes last because the window already starts there: Ctrl+1 as the first press would
        // pass without doing anything. It also leaves the router at "/", where the Escape check
        // below expects to return.
        const QList<std::pair<Qt::Key, QString>> tabs{{Qt::Key_2, QStringLiteral("/transactions")},
                                                      {Qt::Key_3, QStringLiteral("/budgets")},
                                                      {Qt::Key_4, QStringLiteral("/cashbacks")},
                                                      {Qt::Key_5, QStringLiteral("/statistics")},
                                                      {Qt::Key_1, QStringLiteral("/")}};
        for (const auto &[key, path] : tabs) {
            press(*h, key, Qt::ControlModifier);
            QTRY_COMPARE(router->location(), path);
            QTRY_VERIFY(
                QQmlProperty::read(h->find(QStringLiteral("tab_") + path), QStringLiteral("selected")).toBool());
        }

        press(*h, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(router->location(), QStringLiteral("/add_transaction"));
        QVERIFY(h->waitFor(QStringLiteral("entryTitle")));
        // Above the entry screen the tab keys wait: switching would throw the entry away.
        press(*h, Qt::Key_2, Qt::ControlModifier);
        // That nothing happens cannot be polled for, so a wrong switch gets 100 ms to show itself
        // before the location is compared.
        QTest::qWait(100);
        QCOMPARE(router->location(), QStringLiteral("/add_transaction"));
        press(*h, Qt::Key_Escape);
        QTRY_COMPARE(router->location(), QStringLiteral("/"));

        // Ctrl+Shift+F: the ledger, with the type filter focused; Left and Right move along it.
        press(*h, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(router->location(), QStringLiteral("/transactions?focus=filter"));
        QTRY_COMPARE(focusedName(*h), QStringLiteral("typeFilter"));
        // The page's state is a QObject below the page item, found by its type, which lets the
        // filter and the refresh be read directly.
        auto *state = h->find(QStringLiteral("transactionListPage"))->findChild<TransactionListPageState *>();
        QVERIFY(state);
        // The filter goes from "all" to "expense" with Right and back to "all" with Left. It is
        // compared without polling, so the change has to be complete when the key event returns.
        press(*h, Qt::Key_Right);
        QCOMPARE(state->typeFilter(), QStringLiteral("expense"));
        press(*h, Qt::Key_Left);
        QCOMPARE(state->typeFilter(), QStringLiteral("all"));

        // F5 refreshes the list as pulling it down does.
        bool refreshed = false;
        // Refreshing may last only a moment. The flag stays true once it has been seen, so polling
        // after F5 cannot miss it, and the connection has to exist before the key is pressed.
        connect(state, &TransactionListPageState::changed, this, [&] { refreshed = refreshed || state->refreshing(); });
        press(*h, Qt::Key_F5);
        QTRY_VERIFY(refreshed);
        QTRY_VERIFY(!state->refreshing());
    }

    // Ctrl+E exports the ledger from whichever screen is on top, anchored at that screen; signed
    // out it does nothing.
    void ctrlEExportsTheLedger()
    {
        auto h = signedInAtHome(QStringLiteral("export-keys@example.com"));
        QVERIFY(h);
        AppContainer *container = h->root().container();
        // Waits until transactions and accounts are loaded, so the export does not depend on how
        // fast they arrive.
        QVERIFY(h->waitUntil([container] {
            return container->transactionsProvider()->hasValue() && container->accountsProvider()->hasValue();
        }));

        // Exporting from the budgets screen shows that the ledger need not be on top.
        press(*h, Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(h->root().router()->location(), QStringLiteral("/budgets"));
        press(*h, Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(h->sharer().calls.size(), 1);
        QCOMPARE(h->sharer().calls.first().path, h->dataDir() + QStringLiteral("/transactions_export.csv"));
        QVERIFY(QFile::exists(h->sharer().calls.first().path));
        QVERIFY(h->messages().isEmpty());

        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
        press(*h, Qt::Key_E, Qt::ControlModifier);
        // Gives an unwanted export time to be recorded; the count must stay at the one call made
        // while signed in.
        QTest::qWait(200);
        QCOMPARE(h->sharer().calls.size(), 1);
        QVERIFY(h->messages().isEmpty());
    }

    void escapeAndAltLeftCloseEachPushedScreen_data()
    {
        QTest::addColumn<QString>("location");
        // The C string serves both as the row's name, which newRow takes as const char *, and as
        // the location. A query such as "?expenseId=1" belongs to the location compared later.
        for (const char *location :
             {"/add_account", "/add_transaction", "/add_budget", "/add_cashback?expenseId=1", "/add_investment", "/ai"})
            QTest::newRow(location) << QString::fromLatin1(location);
    }
    void escapeAndAltLeftCloseEachPushedScreen()
    {
        QFETCH(QString, location);
        auto h = signedInAtHome(QStringLiteral("back@example.com"));
        QVERIFY(h);
        AppRouter *router = h->root().router();
        // KeyboardModifiers is spelled out in both pairs because the braced list needs elements of
        // one type; a bare Qt::AltModifier would make the second pair a different type.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
            router->push(location);
            // The screen has to be on top before the key is sent, or the closing check could pass
            // on a screen that was never opened.
            QTRY_COMPARE(router->location(), location);
            press(*h, key, modifiers);
            QTRY_COMPARE(router->location(), QStringLiteral("/"));
        }
    }

    void escapeAndAltLeftCloseDialogsAndSheetsFirst()
    {
        auto h = signedInAtHome(QStringLiteral("dialogs@example.com"));
        QVERIFY(h);
        AppRouter *router = h->root().router();

        // A question: closing it answers no and leaves the screen under it.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
            // The key's number makes the two locations differ. The first round leaves its dialog
            // query in place, so the second needs a new location to ask the question again.
            router->go(QStringLiteral("/?dialog=logout&n=") + QString::number(key));
            QVERIFY(h->waitFor(QStringLiteral("logoutDialogCancel")));
            press(*h, key, modifiers);
            QTRY_VERIFY(!h->find(QStringLiteral("logoutDialogCancel")));
            // Only the dialog closes, so the query that opened it is still in the location.
            QVERIFY(router->location().startsWith(QStringLiteral("/?dialog=logout")));
            // A session that is still there shows that the answer counted as no.
            QVERIFY(h->root().client()->auth().currentSession());
        }

        // A sheet above the entry screen closes first; the next press closes the screen.
        router->push(QStringLiteral("/add_transaction?sheet=picker"));
        QVERIFY(h->waitFor(QStringLiteral("pickerTitle")));
        press(*h, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!h->find(QStringLiteral("pickerTitle")));
        QVERIFY(router->location().startsWith(QStringLiteral("/add_transaction")));
        press(*h, Qt::Key_Escape);
        // The screen below is the dialog location left by the loop and not plain "/", so only the
        // departure of the entry screen is checked.
        QTRY_VERIFY(!router->location().startsWith(QStringLiteral("/add_transaction")));
    }

    void tabReachesEveryControlOfAForm()
    {
        auto h = signedInAtHome(QStringLiteral("tab@example.com"));
        QVERIFY(h);
        h->root().router()->push(QStringLiteral("/add_account"));
        QVERIFY(h->waitFor(QStringLiteral("accountNameField")));
        // The loop below sends Tab directly and not through press, so it needs its own wait for
        // the screen to settle.
        QTest::qWait(350);

        QStringList reached;
        // Twelve presses leave room for controls besides the four looked for. Each press records
        // one name, so names may repeat.
        for (int presses = 0; presses < 12; ++presses) {
            QTest::keyClick(h->window(), Qt::Key_Tab);
            reached << focusedName(*h);
        }
        // A text field's focus is on the input inside it, named after the field.
        const auto firstReached = [&reached](const QString &control) {
            // Finds the first entry that starts with the control's name: with "backButton" and
            // then "accountNameFieldInput" recorded, "accountNameField" gives 1.
            for (qsizetype index = 0; index < reached.size(); ++index) {
                if (reached[index].startsWith(control))
                    return index;
            }
            // Written as qsizetype so that both returns of the lambda have the same type.
            return qsizetype(-1);
        };
        // This loop has to come before the order checks: it rules out -1, which would otherwise
        // count as earlier than any real position. On failure the message lists the whole focus
        // order.
        for (const QString &control : {QStringLiteral("backButton"), QStringLiteral("accountNameField"),
                                       QStringLiteral("accountBalanceField"), QStringLiteral("saveAccountButton")})
            QVERIFY2(
                firstReached(control) >= 0,
                qPrintable(control + QStringLiteral(" never had the focus: ") + reached.join(QStringLiteral(", "))));
        // Tab moves through the form top to bottom.
        QVERIFY(firstReached(QStringLiteral("accountNameField")) < firstReached(QStringLiteral("accountBalanceField")));
        QVERIFY(firstReached(QStringLiteral("accountBalanceField")) <
                firstReached(QStringLiteral("saveAccountButton")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
