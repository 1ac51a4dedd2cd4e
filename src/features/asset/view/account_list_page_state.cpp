/*
 * Backs a screen with a totals header and two tabs of cards, one for accounts and one for
 * investments. Changes in the collections refill the card models and are then announced; the
 * totals come straight from the overview provider. Each tab has its own refresh, guarded by a flag
 * that is raised before the coroutine starts and lowered when it resumes, provided the screen
 * still exists.
 */
#include "features/asset/view/account_list_page_state.h"

#include "core/format/money_text.h"
#include "core/view/screen_services.h"
#include "features/account/controller/accounts_provider.h"
#include "features/asset/controller/asset_overview_provider.h"
#include "features/investment/controller/investments_provider.h"

AccountListPageState::AccountListPageState(QObject *parent)
    : AccountListPageState(ScreenServices<AccountListPageState>::take(), parent)
{}

AccountListPageState::AccountListPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(m_services.overview, &ObservableState::changed, this, &AccountListPageState::overviewChanged);
    auto showAccounts = [this] {
        // The cards are filled before the signal, because accountsView counts their rows when QML
        // reads it again.
        m_accountCards.setAccounts(m_services.accounts->value());
        Q_EMIT accountsChanged();
    };
    auto showInvestments = [this] {
        m_investmentCards.setInvestments(m_services.investments->value());
        Q_EMIT investmentsChanged();
    };
    // Passing this as the context ends the connection with the screen, which matters because the
    // lambda captures it.
    connect(m_services.accounts, &ObservableState::changed, this, showAccounts);
    connect(m_services.investments, &ObservableState::changed, this, showInvestments);
    // Collections loaded before the screen opened may not change again, so the cards are filled
    // once by hand.
    showAccounts();
    showInvestments();
}

ContentView::State AccountListPageState::overviewView() const
{
    // The lists pass "no rows" as this argument; the totals pass false, since sums of zero are
    // still worth showing.
    return ContentView::of(*m_services.overview, false);
}

QString AccountListPageState::overviewErrorText() const
{
    return QStringLiteral("计算资产失败: ") + m_services.overview->errorText();
}

QString AccountListPageState::netWorthText() const
{
    return moneyText(m_services.overview->netWorth(), MoneyPrefix::FullWidthYen);
}

QString AccountListPageState::cashTotalText() const
{
    return moneyText(m_services.overview->cashTotal(), MoneyPrefix::FullWidthYen);
}

QString AccountListPageState::investmentTotalText() const
{
    return moneyText(m_services.overview->investmentTotal(), MoneyPrefix::FullWidthYen);
}

ContentView::State AccountListPageState::accountsView() const
{
    return ContentView::of(*m_services.accounts, m_accountCards.rowCount() == 0);
}

QString AccountListPageState::accountsErrorText() const
{
    return QStringLiteral("出错啦: ") + m_services.accounts->errorText();
}

ContentView::State AccountListPageState::investmentsView() const
{
    return ContentView::of(*m_services.investments, m_investmentCards.rowCount() == 0);
}

QString AccountListPageState::investmentsErrorText() const
{
    return QStringLiteral("出错啦: ") + m_services.investments->errorText();
}

void AccountListPageState::setCurrentTab(int tab)
{
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

QString AccountListPageState::addPath() const
{
    // Tab 1 leads to the investment form; any other index leads to the account form.
    return m_currentTab == 1 ? QStringLiteral("/add_investment") : QStringLiteral("/add_account");
}

QVariant AccountListPageState::accountAt(int row) const
{
    const QList<AccountModel> &accounts = m_accountCards.accounts();
    // A row outside the list, such as -1, gives an invalid QVariant, which QML sees as undefined.
    return row >= 0 && row < accounts.size() ? QVariant::fromValue(accounts.at(row)) : QVariant();
}

QVariant AccountListPageState::investmentAt(int row) const
{
    const QList<InvestmentModel> &investments = m_investmentCards.investments();
    return row >= 0 && row < investments.size() ? QVariant::fromValue(investments.at(row)) : QVariant();
}

void AccountListPageState::refreshCash()
{
    if (m_cashRefreshing)
        return;
    // Raised before the work starts, so a second pull during the refresh returns at the check
    // above.
    m_cashRefreshing = true;
    Q_EMIT refreshingChanged();
    runCashRefresh();
}

QCoro::Task<> AccountListPageState::runCashRefresh()
{
    QPointer<AccountListPageState> self(this);
    // Restarting the collections belongs to the program, not to this screen: it happens even
    // when the screen closed meanwhile.
    const std::function<void()> restartCollections = m_services.restartCollections;
    QCoro::Task<> refresh = m_services.refreshAllCaches();
    co_await std::move(refresh);
    // Runs after the caches are refreshed and before the check for a closed screen. It uses the
    // local copy because m_services may be gone by now.
    restartCollections();
    if (!self)
        co_return;
    m_cashRefreshing = false;
    Q_EMIT refreshingChanged();
}

void AccountListPageState::refreshInvestments()
{
    if (m_investmentsRefreshing)
        return;
    m_investmentsRefreshing = true;
    Q_EMIT refreshingChanged();
    runInvestmentRefresh(m_investmentCards.investments());
}

// The list is taken by value, so the coroutine has its own copy while the card model may be
// refilled during the sync.
QCoro::Task<> AccountListPageState::runInvestmentRefresh(QList<InvestmentModel> shown)
{
    QPointer<AccountListPageState> self(this);
    // A failed sync is caught here so that the code below still lowers the flag; otherwise later
    // pulls would be ignored.
    try {
        QCoro::Task<> sync = m_services.syncAllNavs(std::move(shown));
        co_await std::move(sync);
    } catch (const std::exception &) {
        // The pull indicator ends and the list keeps what it shows.
    }
    // The screen may have closed during the wait, whether the sync succeeded or failed, so this
    // comes after the try block.
    if (!self)
        co_return;
    m_investmentsRefreshing = false;
    Q_EMIT refreshingChanged();
}
