#pragma once

#include "core/view/content_view.h"
#include "features/asset/view/account_card_list_model.h"
#include "features/asset/view/investment_card_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AccountsProvider;
class AssetOverviewProvider;
class InvestmentsProvider;
class ObservableState;

// The asset overview screen: the net-worth card, the cash and investment tabs with their
// cards, pull-to-refresh on each tab and the add button that follows the tab.
//
// Each section shows one ContentView::State: a spinner, its error, an empty text, or its
// content. The overview is never Empty: its totals are its content.
class AccountListPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentView::State overviewView READ overviewView NOTIFY overviewChanged)
    Q_PROPERTY(QString overviewErrorText READ overviewErrorText NOTIFY overviewChanged)
    Q_PROPERTY(QString netWorthText READ netWorthText NOTIFY overviewChanged)
    Q_PROPERTY(QString cashTotalText READ cashTotalText NOTIFY overviewChanged)
    Q_PROPERTY(QString investmentTotalText READ investmentTotalText NOTIFY overviewChanged)
    Q_PROPERTY(ContentView::State accountsView READ accountsView NOTIFY accountsChanged)
    Q_PROPERTY(QString accountsErrorText READ accountsErrorText NOTIFY accountsChanged)
    Q_PROPERTY(AccountCardListModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(ContentView::State investmentsView READ investmentsView NOTIFY investmentsChanged)
    Q_PROPERTY(QString investmentsErrorText READ investmentsErrorText NOTIFY investmentsChanged)
    Q_PROPERTY(InvestmentCardListModel *investments READ investments CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QString addPath READ addPath NOTIFY currentTabChanged)
    Q_PROPERTY(bool cashRefreshing READ cashRefreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool investmentsRefreshing READ investmentsRefreshing NOTIFY refreshingChanged)

public:
    struct Services
    {
        AccountsProvider *accounts = nullptr;
        InvestmentsProvider *investments = nullptr;
        AssetOverviewProvider *overview = nullptr;
        // Rewrites the offline snapshots from the backend; reports no failure.
        std::function<QCoro::Task<>()> refreshAllCaches;
        // Restarts what a refresh of the cash tab rewrote (LedgerStates::restartAfterCashRefresh).
        std::function<void()> restartCollections;
        // Revalues the holdings from fund quotes and writes them back.
        std::function<QCoro::Task<>(QList<InvestmentModel>)> syncAllNavs;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AccountListPageState(QObject *parent = nullptr);
    AccountListPageState(Services services, QObject *parent = nullptr);

    ContentView::State overviewView() const;
    QString overviewErrorText() const;
    QString netWorthText() const;
    QString cashTotalText() const;
    QString investmentTotalText() const;

    ContentView::State accountsView() const;
    QString accountsErrorText() const;
    AccountCardListModel *accounts() { return &m_accountCards; }
    ContentView::State investmentsView() const;
    QString investmentsErrorText() const;
    InvestmentCardListModel *investments() { return &m_investmentCards; }

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    // Where the add button leads with the current tab: the account or the investment editor.
    QString addPath() const;

    bool cashRefreshing() const { return m_cashRefreshing; }
    bool investmentsRefreshing() const { return m_investmentsRefreshing; }

    // The records behind the cards, for opening their editors.
    Q_INVOKABLE QVariant accountAt(int row) const;
    Q_INVOKABLE QVariant investmentAt(int row) const;

    // Pull-to-refresh of the cash tab: rewrites the snapshots, then restarts the accounts and
    // the overview.
    Q_INVOKABLE void refreshCash();
    // Pull-to-refresh of the investment tab: revalues the holdings shown. A failure shows
    // nothing; the list keeps its contents.
    Q_INVOKABLE void refreshInvestments();

Q_SIGNALS:
    void overviewChanged();
    void accountsChanged();
    void investmentsChanged();
    void currentTabChanged();
    void refreshingChanged();

private:
    QCoro::Task<> runCashRefresh();
    QCoro::Task<> runInvestmentRefresh(QList<InvestmentModel> shown);

    Services m_services;
    AccountCardListModel m_accountCards;
    InvestmentCardListModel m_investmentCards;
    int m_currentTab = 0;
    bool m_cashRefreshing = false;
    bool m_investmentsRefreshing = false;
};
