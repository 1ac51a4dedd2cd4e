/*
 * Creates the application's repositories, services and states on demand and hands out plain
 * pointers to them. An accessor fills its slot through lazily() on the first call and returns the
 * same object afterwards. A factory that needs another object calls that object's accessor, so
 * asking for a state at the end of a chain first creates what it depends on. The live collections
 * are also registered with the session gate, which the constructor keeps informed of the current
 * user. lazily() takes no lock, so the accessors belong on one thread.
 */
#include "app/app_container.h"

#include "core/backend/backend_client.h"
#include "core/export_service/export_service.h"
#include "core/time/date_text.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"
#include "features/ai_analysis/service/ai_service.h"
#include "features/asset/controller/asset_overview_provider.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/budget/repository/budget_repository.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/import/repository/import_repository.h"
#include "features/investment/controller/investment_sync_notifier.h"
#include "features/investment/controller/investments_provider.h"
#include "features/investment/repository/investment_repository.h"
#include "features/investment/services/fund_api_service.h"
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"
#include "features/transaction/services/transaction_export.h"

// Creates no state or repository yet; it only connects the session gate to the client's
// authentication. The client is dereferenced at once, so it must not be null.
AppContainer::AppContainer(BackendClient *client, PreferencesStore *store, Options options, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_store(store)
    , m_options(options)
    , m_sessionGate(store)
{
    AuthClient *auth = &client->auth();
    connect(auth, &AuthClient::authStateChanged, this, [this, auth] { m_sessionGate.setUser(auth->currentUserId()); });
    // A signal is not repeated for a late listener, so a user who is already signed in is passed
    // on here by hand. Without this the gate would not learn of that user until the next change.
    m_sessionGate.setUser(auth->currentUserId());
}

// With default options there is neither a credential store nor a sharer, so the AI settings, the
// export accessors and whatever is built on them must not be used.
AppContainer::AppContainer(BackendClient *client, PreferencesStore *store, QObject *parent)
    : AppContainer(client, store, Options{}, parent)
{}

// Defined here because deleting through a unique_ptr needs the complete types, which the header
// only declares. The states are children of the container as well; the slots delete them first,
// which takes them off the child list, so the QObject destructor does not delete them again.
AppContainer::~AppContainer() = default;

TransactionRepository *AppContainer::transactionRepositoryProvider()
{
    // The factory runs only while the slot is empty. All repositories are given the same client
    // and store.
    return lazily(m_transactionRepository,
                  [this] { return std::make_unique<TransactionRepository>(m_client, m_store); });
}

AccountRepository *AppContainer::accountRepositoryProvider()
{
    return lazily(m_accountRepository, [this] { return std::make_unique<AccountRepository>(m_client, m_store); });
}

BudgetRepository *AppContainer::budgetRepositoryProvider()
{
    return lazily(m_budgetRepository, [this] { return std::make_unique<BudgetRepository>(m_client, m_store); });
}

CashbackRepository *AppContainer::cashbackRepositoryProvider()
{
    return lazily(m_cashbackRepository, [this] { return std::make_unique<CashbackRepository>(m_client, m_store); });
}

InvestmentRepository *AppContainer::investmentRepositoryProvider()
{
    return lazily(m_investmentRepository, [this] { return std::make_unique<InvestmentRepository>(m_client, m_store); });
}

ImportRepository *AppContainer::importRepositoryProvider()
{
    return lazily(m_importRepository, [this] { return std::make_unique<ImportRepository>(m_client, m_store); });
}

// The pattern for the live collections: fetch the repository, wrap its watch call in a function,
// register the collection with the session gate and keep it in its slot.
TransactionsProvider *AppContainer::transactionsProvider()
{
    return lazily(m_transactions, [this] {
        // The watch function holds this plain pointer for as long as the collection has it. That
        // works because the repository slots are declared before the collection slots and are
        // destroyed after them.
        TransactionRepository *repository = transactionRepositoryProvider();
        // The gate gets the pointer before the collection is in its slot. Moving a unique_ptr does
        // not move the object, so the address the gate received stays right.
        return followingSession(std::make_unique<TransactionsProvider>(
            [repository] { return repository->watchTransactions(); }, m_options.collectionRetryInterval, this));
    });
}

AccountsProvider *AppContainer::accountsProvider()
{
    return lazily(m_accounts, [this] {
        AccountRepository *repository = accountRepositoryProvider();
        return followingSession(std::make_unique<AccountsProvider>([repository] { return repository->watchAccounts(); },
                                                                   m_options.collectionRetryInterval, this));
    });
}

BudgetsProvider *AppContainer::budgetsProvider()
{
    return lazily(m_budgets, [this] {
        BudgetRepository *repository = budgetRepositoryProvider();
        return followingSession(std::make_unique<BudgetsProvider>([repository] { return repository->watchBudgets(); },
                                                                  m_options.collectionRetryInterval, this));
    });
}

CashbacksProvider *AppContainer::cashbacksProvider()
{
    return lazily(m_cashbacks, [this] {
        CashbackRepository *repository = cashbackRepositoryProvider();
        return followingSession(std::make_unique<CashbacksProvider>(
            [repository] { return repository->watchCashbacks(); }, m_options.collectionRetryInterval, this));
    });
}

InvestmentsProvider *AppContainer::investmentsProvider()
{
    return lazily(m_investments, [this] {
        InvestmentRepository *repository = investmentRepositoryProvider();
        // The retry interval is read when the collection is created, so it has to be in the
        // options from the start.
        return followingSession(std::make_unique<InvestmentsProvider>(
            [repository] { return repository->watchInvestments(); }, m_options.collectionRetryInterval, this));
    });
}

AssetOverviewProvider *AppContainer::assetOverviewProvider()
{
    // Creates both input collections if they do not exist yet. The overview itself is not
    // registered with the session gate; the collections it is built from are.
    return lazily(m_assetOverview, [this] {
        return std::make_unique<AssetOverviewProvider>(accountsProvider(), investmentsProvider(), this);
    });
}

// Creates whatever is still missing, so one call brings all five collections and the overview to
// life. The overview shares the accounts and investments returned beside it, as every accessor
// gives back its one object.
LedgerStates AppContainer::ledgerStates()
{
    return {
        .transactions = transactionsProvider(),
        .accounts = accountsProvider(),
        .budgets = budgetsProvider(),
        .cashbacks = cashbacksProvider(),
        .investments = investmentsProvider(),
        .assetOverview = assetOverviewProvider(),
    };
}

CategoryExpenseProvider *AppContainer::categoryExpenseProvider(QDate month)
{
    // The first day of the month is the key, so 7 March and 31 March share one state while 1 April
    // gets another.
    const QDate firstOfMonth = DateText::firstOfMonth(month);
    // operator[] adds an empty slot for a new month and lazily() fills it. References into a
    // std::map survive later insertions, so the slot stays valid while the factory runs. Entries
    // are not removed, so there is one state for each month ever asked for.
    return lazily(m_categoryExpenses[firstOfMonth], [this, firstOfMonth] {
        return std::make_unique<CategoryExpenseProvider>(transactionsProvider(), firstOfMonth, this);
    });
}

MonthlyTrendProvider *AppContainer::monthlyTrendProvider()
{
    // Uses the same transactions collection as the category states, so it adds no second
    // subscription of its own here.
    return lazily(m_monthlyTrend,
                  [this] { return std::make_unique<MonthlyTrendProvider>(transactionsProvider(), this); });
}

FundApiService *AppContainer::fundApiServiceProvider()
{
    // Host and referer are taken from the options on the first call only; a later call returns the
    // service made with them.
    return lazily(m_fundApiService, [this] {
        return std::make_unique<FundApiService>(m_options.fundQuoteHost, m_options.fundQuoteReferer);
    });
}

InvestmentSyncNotifier *AppContainer::investmentSyncProvider()
{
    return lazily(m_investmentSync, [this] {
        // The repository and the quote service are both declared before this notifier and so are
        // still there when it is destroyed.
        return std::make_unique<InvestmentSyncNotifier>(investmentRepositoryProvider(), fundApiServiceProvider(), this);
    });
}

AiConfigRepository *AppContainer::aiConfigRepoProvider()
{
    // Options::credentials must be set before the first call, because the factory dereferences it.
    // The assertion is active only in builds that keep Qt's assertions.
    Q_ASSERT_X(m_options.credentials, "AppContainer", "the AI settings need a credential store");
    return lazily(m_aiConfigRepository, [this] {
        return std::make_unique<AiConfigRepository>(*m_store, *m_options.credentials, m_options.aiDefaultBaseUrl);
    });
}

AiConfigProvider *AppContainer::aiConfigProvider()
{
    // Goes through the repository accessor, so it needs the credential store as well.
    return lazily(m_aiConfig, [this] { return std::make_unique<AiConfigProvider>(*aiConfigRepoProvider(), this); });
}

AiService *AppContainer::aiServiceProvider()
{
    return lazily(m_aiService, [] { return std::make_unique<AiService>(); });
}

AiAnalysisController *AppContainer::aiAnalysisControllerProvider()
{
    return lazily(m_aiAnalysisController, [this] {
        // C++ does not fix the order in which these arguments are evaluated, and it does not
        // matter: whichever accessor runs first creates the repository, and the others receive
        // that same one.
        return std::make_unique<AiAnalysisController>(*aiConfigProvider(), *aiConfigRepoProvider(),
                                                      *aiServiceProvider(), this);
    });
}

ExportService *AppContainer::exportServiceProvider()
{
    // As with the credential store, the sharer is dereferenced in the factory and must be set
    // before the first call.
    Q_ASSERT_X(m_options.sharer, "AppContainer", "exports need a sharer");
    return lazily(m_exportService,
                  [this] { return std::make_unique<ExportService>(*m_options.sharer, m_options.exportDirectory); });
}

TransactionExport *AppContainer::transactionExportProvider()
{
    // Reaches the sharer through the export service, so the same condition holds here.
    return lazily(m_transactionExport,
                  [this] { return std::make_unique<TransactionExport>(*exportServiceProvider()); });
}
