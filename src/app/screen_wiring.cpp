#include "app/screen_wiring.h"

#include "app/app_container.h"
#include "core/view/app_context.h"
#include "core/view/screen_services.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/account/view/add_account_page_state.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/view/ai_analysis_page_state.h"
#include "features/ai_analysis/view/ledger_export_action.h"
#include "features/asset/controller/asset_overview_provider.h"
#include "features/asset/view/account_list_page_state.h"
#include "features/asset/view/data_reset_state.h"
#include "features/auth/controller/auth_controller.h"
#include "features/auth/view/login_page_state.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/budget/repository/budget_repository.h"
#include "features/budget/view/add_budget_page_state.h"
#include "features/budget/view/budget_dashboard_page_state.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/cashback/view/add_cashback_page_state.h"
#include "features/cashback/view/cashback_dashboard_page_state.h"
#include "features/import/repository/import_repository.h"
#include "features/import/view/import_list_page_state.h"
#include "features/import/view/import_page_state.h"
#include "features/investment/controller/investment_sync_notifier.h"
#include "features/investment/controller/investments_provider.h"
#include "features/investment/repository/investment_repository.h"
#include "features/investment/services/fund_api_service.h"
#include "features/investment/view/add_investment_page_state.h"
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/statistics/view/statistics_dashboard_page_state.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"
#include "features/transaction/services/transaction_export.h"
#include "features/transaction/view/add_transaction_page_state.h"
#include "features/transaction/view/ledger_actions.h"
#include "features/transaction/view/transaction_categories.h"
#include "features/transaction/view/transaction_list_page_state.h"

namespace {

// The collections are looked up when an event restarts them, not when a screen opens, so that
// opening a screen creates no collection it does not show. The entry screen's restart follows
// a save (LedgerStates::restartAfterSave); the list's a deletion or a refresh.
LedgerActions ledgerActions(AppContainer *container, void (LedgerStates::*restart)() const)
{
    TransactionRepository *repository = container->transactionRepositoryProvider();
    return {
        .saveTransaction =
            [repository](bool isEdit, std::optional<TransactionModel> before, TransactionModel transaction) {
                return repository->saveTransaction(isEdit, std::move(before), std::move(transaction));
            },
        .deleteTransaction =
            [repository](TransactionModel transaction) {
                return repository->deleteTransaction(std::move(transaction));
            },
        .refreshAllCaches = [repository] { return repository->refreshAllCaches(); },
        .restartCollections = [container, restart] { (container->ledgerStates().*restart)(); },
    };
}

// A collection's list as it is at this moment, or nothing while it has none yet.
template<typename Collection>
auto currentList(const Collection *collection) -> std::optional<std::decay_t<decltype(collection->value())>>
{
    if (!collection->hasValue())
        return std::nullopt;
    return collection->value();
}

QCoro::Task<> signOutIfSignedIn(QPointer<AuthController> auth)
{
    if (auth)
        co_await auth->signOut();
}

} // namespace

ScreenWiring::ScreenWiring(AppContainer *container, AuthController *auth)
    : m_container(container)
    , m_auth(auth)
{
    install<LoginPageState>([auth] { return LoginPageState::Services{.auth = auth}; });
    installTransactionScreens();
    installAssetScreens();
    installBudgetScreens();
    installCashbackScreens();
    installEditors();
    installStatisticsScreen();
    installAiScreen();
    installImportScreens();
}

ScreenWiring::~ScreenWiring()
{
    for (void (*uninstall)() : m_uninstalls)
        uninstall();
}

void ScreenWiring::installTransactionScreens()
{
    AppContainer *container = m_container;
    install<AddTransactionPageState>([container] {
        return AddTransactionPageState::Services{
            .ledger = ledgerActions(container, &LedgerStates::restartAfterSave),
            .store = container->preferencesStore(),
            .accounts = container->accountsProvider(),
        };
    });
    install<TransactionListPageState>([container] {
        return TransactionListPageState::Services{
            .ledger = ledgerActions(container, &LedgerStates::restartAfterLedgerWrite),
            .transactions = container->transactionsProvider(),
            .accounts = container->accountsProvider(),
            .cashbacks = container->cashbacksProvider(),
        };
    });
}

void ScreenWiring::installAssetScreens()
{
    AppContainer *container = m_container;
    install<AccountListPageState>([container] {
        TransactionRepository *transactions = container->transactionRepositoryProvider();
        InvestmentSyncNotifier *sync = container->investmentSyncProvider();
        return AccountListPageState::Services{
            .accounts = container->accountsProvider(),
            .investments = container->investmentsProvider(),
            .overview = container->assetOverviewProvider(),
            .refreshAllCaches = [transactions] { return transactions->refreshAllCaches(); },
            .restartCollections = [container] { container->ledgerStates().restartAfterCashRefresh(); },
            .syncAllNavs = [sync](QList<InvestmentModel> shown) { return sync->syncAllNavs(std::move(shown)); },
        };
    });
    install<DataResetState>([container, auth = m_auth] {
        AccountRepository *accounts = container->accountRepositoryProvider();
        return DataResetState::Services{
            .resetAllUserData = [accounts] { return accounts->resetAllUserData(); },
            .clearLocalCache = [accounts] { return accounts->clearLocalCache(); },
            .signOut = [auth] { return signOutIfSignedIn(auth); },
            .restartStates = [container] { container->ledgerStates().restartAfterReset(); },
        };
    });
}

void ScreenWiring::installBudgetScreens()
{
    AppContainer *container = m_container;
    install<BudgetDashboardPageState>([container] {
        return BudgetDashboardPageState::Services{
            .budgets = ListSource<BudgetModel>::of(container->budgetsProvider()),
            .accounts = ListSource<AccountModel>::of(container->accountsProvider()),
        };
    });
    install<AddBudgetPageState>([container] {
        BudgetRepository *repository = container->budgetRepositoryProvider();
        return AddBudgetPageState::Services{
            .accounts = ListSource<AccountModel>::of(container->accountsProvider()),
            .setBudget = [repository](BudgetModel budget) { return repository->setBudget(std::move(budget)); },
        };
    });
}

void ScreenWiring::installCashbackScreens()
{
    AppContainer *container = m_container;
    install<CashbackDashboardPageState>([container] {
        CashbackRepository *repository = container->cashbackRepositoryProvider();
        return CashbackDashboardPageState::Services{
            .cashbacks = ListSource<CashbackModel>::of(container->cashbacksProvider()),
            .deleteCashback =
                [repository](CashbackModel cashback) { return repository->deleteCashback(std::move(cashback)); },
        };
    });
    install<AddCashbackPageState>([container] {
        CashbackRepository *repository = container->cashbackRepositoryProvider();
        return AddCashbackPageState::Services{
            .accounts = ListSource<AccountModel>::of(container->accountsProvider()),
            .recordCashback =
                [repository](CashbackModel cashback) { return repository->recordCashback(std::move(cashback)); },
        };
    });
}

void ScreenWiring::installEditors()
{
    AppContainer *container = m_container;
    install<AddAccountPageState>([container] {
        AccountRepository *repository = container->accountRepositoryProvider();
        return AddAccountPageState::Services{
            .createAccount =
                [repository](AccountModel account) { return repository->createAccount(std::move(account)); },
            .updateAccount =
                [repository](AccountModel account) { return repository->updateAccount(std::move(account)); },
            .deleteAccount = [repository](qint64 id) { return repository->deleteAccount(id); },
        };
    });
    install<AddInvestmentPageState>([container] {
        InvestmentRepository *repository = container->investmentRepositoryProvider();
        const FundApiService *quotes = container->fundApiServiceProvider();
        return AddInvestmentPageState::Services{
            .addInvestment =
                [repository](InvestmentModel investment) { return repository->addInvestment(std::move(investment)); },
            .updateInvestmentFull =
                [repository](InvestmentModel investment) {
                    return repository->updateInvestmentFull(std::move(investment));
                },
            .deleteInvestment = [repository](qint64 id) { return repository->deleteInvestment(id); },
            .fetchFundInfo = [quotes](QString code) { return quotes->fetchFundInfo(std::move(code)); },
        };
    });
}

void ScreenWiring::installStatisticsScreen()
{
    AppContainer *container = m_container;
    install<StatisticsDashboardPageState>([container] {
        return StatisticsDashboardPageState::Services{
            .categoryExpenses = [container](QDate month) { return container->categoryExpenseProvider(month); },
            .monthlyTrend = container->monthlyTrendProvider(),
            .now = [] { return QDateTime::currentDateTime(); },
        };
    });
}

void ScreenWiring::installAiScreen()
{
    AppContainer *container = m_container;
    // The collections are read when the user asks, not when the screen opens: one that has not
    // been started by then counts as having no list yet.
    install<AiAnalysisPageState>([container] {
        return AiAnalysisPageState::Services{
            .controller = container->aiAnalysisControllerProvider(),
            .config = container->aiConfigProvider(),
            .currentBudgets = [container] { return currentList(container->budgetsProvider()); },
            .currentTransactions = [container] { return currentList(container->transactionsProvider()); },
        };
    });
    const auto ledgerExport = [container] {
        TransactionExport *exporter = container->transactionExportProvider();
        return LedgerExportAction::Services{
            .currentTransactions = [container] { return currentList(container->transactionsProvider()); },
            .currentAccounts = [container] { return currentList(container->accountsProvider()); },
            .exportTransactionsToCsv =
                [exporter](QPointer<ExportHost> screen, QList<TransactionModel> transactions,
                           QList<AccountModel> accounts) {
                    return exporter->exportTransactionsToCsv(std::move(screen), std::move(transactions),
                                                             std::move(accounts));
                },
        };
    };
    install<LedgerExportAction>(ledgerExport);
    // The same export for the whole window (Ctrl+E on any screen), which reaches it by name.
    m_ledgerExport = std::make_unique<LedgerExportAction>(ledgerExport());
    QObject::connect(m_ledgerExport.get(), &LedgerExportAction::message, AppContext::instance(),
                     &AppContext::showMessage);
    AppContext::instance()->registerGlobalAction(QStringLiteral("export"), m_ledgerExport.get());
}

void ScreenWiring::installImportScreens()
{
    AppContainer *container = m_container;
    install<ImportPageState>([container] {
        TransactionRepository *transactions = container->transactionRepositoryProvider();
        AccountRepository *accounts = container->accountRepositoryProvider();
        PreferencesStore *store = container->preferencesStore();
        return ImportPageState::Services{
            .repository = container->importRepositoryProvider(),
            .createAccount = [accounts](AccountModel account) { return accounts->createAccount(std::move(account)); },
            .categories = [store](QString type) { return TransactionCategories::currentList(store, std::move(type)); },
            .refreshAllCaches = [transactions] { return transactions->refreshAllCaches(); },
            .restartCollections = [container] { container->ledgerStates().restartAfterLedgerWrite(); },
        };
    });
    install<ImportListPageState>([container] {
        TransactionRepository *transactions = container->transactionRepositoryProvider();
        ImportRepository *imports = container->importRepositoryProvider();
        return ImportListPageState::Services{
            .transactions = container->transactionsProvider(),
            .undoImport = [imports](QString batchId) { return imports->undo(std::move(batchId)); },
            .refreshAllCaches = [transactions] { return transactions->refreshAllCaches(); },
            .restartCollections = [container] { container->ledgerStates().restartAfterLedgerWrite(); },
        };
    });
}
