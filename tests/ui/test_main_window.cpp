#include "qml_harness.h"

#include "await_result.h"
#include "app/window_place_keeper.h"
#include "core/backend/backend_client.h"
#include "core/router/app_router.h"
#include "core/store/preferences_store.h"
#include "core/view/window_place.h"
#include "features/transaction/view/transaction_list_page_state.h"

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

    static std::optional<WindowPlace> storedPlace(const QString &dataDir)
    {
        PreferencesStore store(dataDir + QStringLiteral("/preferences"));
        const auto text = awaitResult(store.getString(QString::fromLatin1(WindowPlaceKeeper::preferenceKey)));
        if (text.index() != 0 || !std::get<0>(text))
            return std::nullopt;
        return WindowPlace::fromText(*std::get<0>(text));
    }

    static void storePlace(const QString &dataDir, const QString &text)
    {
        PreferencesStore store(dataDir + QStringLiteral("/preferences"));
        QVERIFY(!awaitFailure(store.setString(QString::fromLatin1(WindowPlaceKeeper::preferenceKey), text)));
    }

    // A signed-in user at home, the window active so that its shortcuts fire.
    std::unique_ptr<QmlHarness> signedInAtHome(const QString &email)
    {
        auto h = std::make_unique<QmlHarness>();
        if (!h->start() || !h->signUp(email, QStringLiteral("secret-123")))
            return nullptr;
        h->window()->requestActivate();
        if (!QTest::qWaitForWindowActive(h->window()) || !h->waitFor(QStringLiteral("mainTabBar")))
            return nullptr;
        return h;
    }

    // Presses keys once the screen has settled, so the press reaches the screen now on top.
    static void press(QmlHarness &h, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::qWait(350);
        QTest::keyClick(h.window(), key, modifiers);
    }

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

        QTest::newRow("where it was left") << WindowPlace{QRect(50, 60, 400, 560), false}.toText()
                                           << QRect(50, 60, 400, 560) << false;
        QTest::newRow("maximised") << WindowPlace{QRect(50, 60, 400, 560), true}.toText() << QRect() << true;
        QTest::newRow("on a monitor no longer attached: as at first start")
            << WindowPlace{QRect(5000, 3000, 400, 560), false}.toText() << QRect() << false;
        QTest::newRow("a damaged saved place: as at first start") << u"{\"x\": "_qs << QRect() << false;
    }
    void savedPlaceOpensTheWindow()
    {
        QFETCH(QString, saved);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);

        QTemporaryDir dataDir;
        storePlace(dataDir.path(), saved);
        QmlHarness h(dataDir.path());
        h.windowSize.reset();
        QVERIFY(h.start());
        QTRY_COMPARE(h.window()->windowStates().testFlag(Qt::WindowMaximized), maximized);
        if (!maximized)
            QCOMPARE(h.window()->geometry(), expected.isEmpty() ? WindowPlace::firstStart(primaryArea()) : expected);
        QVERIFY(h.window()->minimumSize() == WindowPlace::minimumSize);
    }

    void placeIsKeptForTheNextStart()
    {
        QTemporaryDir dataDir;
        const QRect moved(30, 70, 420, 560);
        {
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
            QTRY_COMPARE(second.window()->geometry(), moved);
            second.window()->showMaximized();
            QTRY_VERIFY(second.window()->windowStates().testFlag(Qt::WindowMaximized));
        }
        // Maximised, and the normal place to return to is still the one the user chose.
        const auto kept = storedPlace(dataDir.path());
        QVERIFY(kept);
        QCOMPARE(kept->geometry, moved);
        QVERIFY(kept->maximized);
    }

    void shortcutsReachTheirScreens()
    {
        auto h = signedInAtHome(u"keys@example.com"_qs);
        QVERIFY(h);
        AppRouter *router = h->root().router();

        const QList<std::pair<Qt::Key, QString>> tabs{
            {Qt::Key_2, u"/transactions"_qs}, {Qt::Key_3, u"/budgets"_qs}, {Qt::Key_4, u"/cashbacks"_qs},
            {Qt::Key_5, u"/statistics"_qs}, {Qt::Key_1, u"/"_qs}};
        for (const auto &[key, path] : tabs) {
            press(*h, key, Qt::ControlModifier);
            QTRY_COMPARE(router->location(), path);
            QTRY_VERIFY(QQmlProperty::read(h->find(u"tab_"_qs + path), u"selected"_qs).toBool());
        }

        press(*h, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(router->location(), u"/add_transaction"_qs);
        QVERIFY(h->waitFor(u"entryTitle"_qs));
        // Above the entry screen the tab keys wait: switching would throw the entry away.
        press(*h, Qt::Key_2, Qt::ControlModifier);
        QTest::qWait(100);
        QCOMPARE(router->location(), u"/add_transaction"_qs);
        press(*h, Qt::Key_Escape);
        QTRY_COMPARE(router->location(), u"/"_qs);

        // Ctrl+F: the ledger, with the type filter focused; Left and Right move along it.
        press(*h, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(router->location(), u"/transactions?focus=filter"_qs);
        QTRY_COMPARE(focusedName(*h), u"typeFilter"_qs);
        auto *state = h->find(u"transactionListPage"_qs)->findChild<TransactionListPageState *>();
        QVERIFY(state);
        press(*h, Qt::Key_Right);
        QCOMPARE(state->typeFilter(), u"expense"_qs);
        press(*h, Qt::Key_Left);
        QCOMPARE(state->typeFilter(), u"all"_qs);

        // F5 refreshes the list as pulling it down does.
        bool refreshed = false;
        connect(state, &TransactionListPageState::changed, this, [&] { refreshed = refreshed || state->refreshing(); });
        press(*h, Qt::Key_F5);
        QTRY_VERIFY(refreshed);
        QTRY_VERIFY(!state->refreshing());
    }

    void escapeAndAltLeftCloseEachPushedScreen_data()
    {
        QTest::addColumn<QString>("location");
        for (const char *location : {"/add_account", "/add_transaction", "/add_budget", "/add_cashback?expenseId=1",
                                     "/add_investment", "/ai"})
            QTest::newRow(location) << QString::fromLatin1(location);
    }
    void escapeAndAltLeftCloseEachPushedScreen()
    {
        QFETCH(QString, location);
        auto h = signedInAtHome(u"back@example.com"_qs);
        QVERIFY(h);
        AppRouter *router = h->root().router();
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
            router->push(location);
            QTRY_COMPARE(router->location(), location);
            press(*h, key, modifiers);
            QTRY_COMPARE(router->location(), u"/"_qs);
        }
    }

    void escapeAndAltLeftCloseDialogsAndSheetsFirst()
    {
        auto h = signedInAtHome(u"dialogs@example.com"_qs);
        QVERIFY(h);
        AppRouter *router = h->root().router();

        // A question: closing it answers no and leaves the screen under it.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
            router->go(u"/?dialog=logout&n="_qs + QString::number(key));
            QVERIFY(h->waitFor(u"logoutDialogCancel"_qs));
            press(*h, key, modifiers);
            QTRY_VERIFY(!h->find(u"logoutDialogCancel"_qs));
            QVERIFY(router->location().startsWith(u"/?dialog=logout"_qs));
            QVERIFY(h->root().client()->auth().currentSession());
        }

        // A sheet above the entry screen closes first; the next press closes the screen.
        router->push(u"/add_transaction?sheet=picker"_qs);
        QVERIFY(h->waitFor(u"pickerTitle"_qs));
        press(*h, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!h->find(u"pickerTitle"_qs));
        QVERIFY(router->location().startsWith(u"/add_transaction"_qs));
        press(*h, Qt::Key_Escape);
        QTRY_VERIFY(!router->location().startsWith(u"/add_transaction"_qs));
    }

    void tabReachesEveryControlOfAForm()
    {
        auto h = signedInAtHome(u"tab@example.com"_qs);
        QVERIFY(h);
        h->root().router()->push(u"/add_account"_qs);
        QVERIFY(h->waitFor(u"accountNameField"_qs));
        QTest::qWait(350);

        QStringList reached;
        for (int presses = 0; presses < 12; ++presses) {
            QTest::keyClick(h->window(), Qt::Key_Tab);
            reached << focusedName(*h);
        }
        // A text field's focus is on the input inside it, named after the field.
        const auto firstReached = [&reached](const QString &control) {
            for (qsizetype index = 0; index < reached.size(); ++index) {
                if (reached[index].startsWith(control))
                    return index;
            }
            return qsizetype(-1);
        };
        for (const QString &control : {u"backButton"_qs, u"accountNameField"_qs, u"accountBalanceField"_qs,
                                       u"saveAccountButton"_qs})
            QVERIFY2(firstReached(control) >= 0,
                     qPrintable(control + u" never had the focus: "_qs + reached.join(u", ")));
        // Tab moves through the form top to bottom.
        QVERIFY(firstReached(u"accountNameField"_qs) < firstReached(u"accountBalanceField"_qs));
        QVERIFY(firstReached(u"accountBalanceField"_qs) < firstReached(u"saveAccountButton"_qs));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
