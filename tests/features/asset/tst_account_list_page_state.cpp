#include "app/app_container.h"
#include "await_result.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/account/controller/accounts_provider.h"
#include "features/asset/view/account_list_page_state.h"
#include "local_backend.h"
#include "pending_call.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using View = ContentView::State;

// The asset screen's state over the program's own collections, following a freshly signed-up
// user on the real local server; the refreshes are finished by hand.
class TestAccountListPageState : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<BackendClient> m_client;
    QTemporaryDir m_preferences;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<AppContainer> m_container;
    PendingCall m_refresh;
    PendingCall m_sync;
    QList<InvestmentModel> m_synced;
    int m_restarts = 0;

    std::unique_ptr<AccountListPageState> makeState()
    {
        return std::make_unique<AccountListPageState>(AccountListPageState::Services{
            .accounts = m_container->accountsProvider(),
            .investments = m_container->investmentsProvider(),
            .overview = m_container->assetOverviewProvider(),
            .refreshAllCaches = [this]() -> QCoro::Task<> { co_await m_refresh.wait(); },
            .restartCollections = [this] { ++m_restarts; },
            .syncAllNavs = [this](QList<InvestmentModel> shown) -> QCoro::Task<> {
                m_synced = shown;
                co_await m_sync.wait();
            },
        });
    }

private Q_SLOTS:
    void initTestCase() { m_backend = std::make_unique<LocalBackend>(); }
    void init()
    {
        m_client = m_backend->client(&m_credentials);
        signUpFresh(*m_client);
        m_store = std::make_unique<PreferencesStore>(m_preferences.path());
        m_container = std::make_unique<AppContainer>(m_client.get(), m_store.get(), AppContainer::Options{200ms});
        m_restarts = 0;
        m_synced.clear();
    }
    void cleanup()
    {
        m_container.reset(); // its streams belong to the client
        m_store.reset();
        m_client.reset();
    }

    // Each section goes from its spinner to its empty text or its content as the lists come;
    // an account stored elsewhere reaches the cards and the net worth.
    void sectionsFollowTheLedger()
    {
        const auto state = makeState();
        QTRY_COMPARE(state->accountsView(), View::Empty);
        QTRY_COMPARE(state->investmentsView(), View::Empty);
        QTRY_COMPARE(state->overviewView(), View::Content);
        QCOMPARE(state->netWorthText(), QStringLiteral("\uFFE50.00"));

        const QJsonObject account{{QStringLiteral("name"), QStringLiteral("招商银行")},
                                  {QStringLiteral("type"), QStringLiteral("default")},
                                  {QStringLiteral("balance"), 250.5},
                                  {QStringLiteral("created_time"), QStringLiteral("2026-01-01T00:00:00.000")},
                                  {QStringLiteral("updated_time"), QStringLiteral("2026-01-01T00:00:00.000")}};
        QVERIFY(!awaitFailure(m_client->from(QStringLiteral("accounts")).insert(account).execute()));
        QTRY_COMPARE(state->accountsView(), View::Content);
        QTRY_COMPARE(state->netWorthText(), QStringLiteral("\uFFE5250.50"));
        QCOMPARE(state->cashTotalText(), QStringLiteral("\uFFE5250.50"));
        QCOMPARE(state->accounts()->accounts().at(0).name(), QStringLiteral("招商银行"));
        QVERIFY(state->accountAt(0).isValid());
        QVERIFY(!state->accountAt(1).isValid());
        QVERIFY(!state->accountAt(-1).isValid());
    }

    // The add button follows the tab.
    void addButtonFollowsTheTab()
    {
        const auto state = makeState();
        QCOMPARE(state->addPath(), QStringLiteral("/add_account"));
        state->setCurrentTab(1);
        QCOMPARE(state->addPath(), QStringLiteral("/add_investment"));
        state->setCurrentTab(0);
        QCOMPARE(state->addPath(), QStringLiteral("/add_account"));
    }

    // A pull while the same tab's refresh runs starts nothing more; the cash tab restarts the
    // collections it rewrote, and a failed revaluation only ends the pull indicator.
    void refreshesRunOneAtATime()
    {
        const auto state = makeState();
        QTRY_COMPARE(state->accountsView(), View::Empty);
        state->refreshCash();
        state->refreshCash();
        QVERIFY(state->cashRefreshing());
        QCOMPARE(m_refresh.calls, 1);
        m_refresh.finish();
        QTRY_VERIFY(!state->cashRefreshing());
        QCOMPARE(m_restarts, 1);

        state->refreshInvestments();
        state->refreshInvestments();
        QVERIFY(state->investmentsRefreshing());
        QCOMPARE(m_sync.calls, 1);
        m_sync.fail(AppError::connection(QStringLiteral("基金行情不可用")));
        QTRY_VERIFY(!state->investmentsRefreshing());
        QCOMPARE(state->investmentsView(), View::Empty);
        QCOMPARE(m_restarts, 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountListPageState)
#include "tst_account_list_page_state.moc"
