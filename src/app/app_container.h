#pragma once

#include "core/ledger/ledger_states.h"
#include "core/state/session_gate.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>

class BackendClient;
class PreferencesStore;
class TransactionRepository;
class AccountRepository;
class BudgetRepository;
class CashbackRepository;
class InvestmentRepository;
class ImportRepository;
class TransactionsProvider;
class AccountsProvider;
class BudgetsProvider;
class CashbacksProvider;
class InvestmentsProvider;
class AssetOverviewProvider;
class CategoryExpenseProvider;
class MonthlyTrendProvider;
class FundApiService;
class InvestmentSyncNotifier;
class CredentialStore;
class AiConfigRepository;
class AiConfigProvider;
class AiService;
class AiAnalysisController;
class FileSharer;
class ExportService;
class TransactionExport;

// The application's named states and repositories: the one place that knows every feature and
// wires them together. Each is created on first use and kept for the life of the container,
// which lives as long as the program. The live collections run only while a user is signed in
// (see SessionGate). Screens never see the container: the root hands each state class its
// services (ScreenServices, src/app/screen_wiring.cpp).
//
// To add a state: a member slot, an accessor that creates it through lazily(), and the
// forward declaration above. States are also children of the container, so QML never takes
// ownership of one it receives.
class AppContainer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // How long a live collection waits before it subscribes again after a failure.
        std::chrono::milliseconds collectionRetryInterval = std::chrono::seconds(10);
        // The fund-quote endpoint (AppSettings::fundQuoteHost, fundQuoteReferer).
        QString fundQuoteHost;
        QString fundQuoteReferer;
        // The protected storage of the AI key; must outlive the container. Without one the AI
        // settings cannot be used.
        CredentialStore *credentials = nullptr;
        // The AI service address used until the user sets one (AppSettings::aiDefaultBaseUrl).
        QString aiDefaultBaseUrl;
        // Where exports go and how they are handed to the user; the sharer must outlive the
        // container. Without one nothing can be exported.
        FileSharer *sharer = nullptr;
        QString exportDirectory;
    };

    // The client and the store must outlive the container.
    AppContainer(BackendClient *client, PreferencesStore *store, Options options, QObject *parent = nullptr);
    AppContainer(BackendClient *client, PreferencesStore *store, QObject *parent = nullptr);
    ~AppContainer() override;

    TransactionRepository *transactionRepositoryProvider();
    AccountRepository *accountRepositoryProvider();
    BudgetRepository *budgetRepositoryProvider();
    CashbackRepository *cashbackRepositoryProvider();
    InvestmentRepository *investmentRepositoryProvider();
    ImportRepository *importRepositoryProvider();

    // The local preferences store, for screens that keep small lists of their own there.
    PreferencesStore *preferencesStore() const { return m_store; }

    TransactionsProvider *transactionsProvider();
    AccountsProvider *accountsProvider();
    BudgetsProvider *budgetsProvider();
    CashbacksProvider *cashbacksProvider();
    InvestmentsProvider *investmentsProvider();
    AssetOverviewProvider *assetOverviewProvider();
    // The collections above and the overview, with what each ledger event restarts.
    LedgerStates ledgerStates();

    // The spending per category of the month of `month` (its day is ignored); one state per
    // month, kept for the life of the container.
    CategoryExpenseProvider *categoryExpenseProvider(QDate month);
    MonthlyTrendProvider *monthlyTrendProvider();

    FundApiService *fundApiServiceProvider();
    InvestmentSyncNotifier *investmentSyncProvider();

    AiConfigRepository *aiConfigRepoProvider();
    AiConfigProvider *aiConfigProvider();
    AiService *aiServiceProvider();
    AiAnalysisController *aiAnalysisControllerProvider();

    ExportService *exportServiceProvider();
    TransactionExport *transactionExportProvider();

private:
    // A new live collection that runs only while a user is signed in.
    template<typename T>
    std::unique_ptr<T> followingSession(std::unique_ptr<T> collection)
    {
        m_sessionGate.follow(collection.get());
        return collection;
    }

    template<typename T, typename Make>
    static T *lazily(std::unique_ptr<T> &slot, Make make)
    {
        if (!slot)
            slot = make();
        return slot.get();
    }

    BackendClient *m_client;
    PreferencesStore *m_store;
    Options m_options;
    SessionGate m_sessionGate;

    // Repositories come first, so the states that use them are destroyed before them.
    std::unique_ptr<TransactionRepository> m_transactionRepository;
    std::unique_ptr<AccountRepository> m_accountRepository;
    std::unique_ptr<BudgetRepository> m_budgetRepository;
    std::unique_ptr<CashbackRepository> m_cashbackRepository;
    std::unique_ptr<InvestmentRepository> m_investmentRepository;
    std::unique_ptr<ImportRepository> m_importRepository;
    std::unique_ptr<AiConfigRepository> m_aiConfigRepository;
    std::unique_ptr<FundApiService> m_fundApiService;
    std::unique_ptr<AiService> m_aiService;
    std::unique_ptr<ExportService> m_exportService;
    std::unique_ptr<TransactionExport> m_transactionExport;

    std::unique_ptr<TransactionsProvider> m_transactions;
    std::unique_ptr<AccountsProvider> m_accounts;
    std::unique_ptr<BudgetsProvider> m_budgets;
    std::unique_ptr<CashbacksProvider> m_cashbacks;
    std::unique_ptr<InvestmentsProvider> m_investments;
    // Derived states come after the states they are computed from.
    std::unique_ptr<AssetOverviewProvider> m_assetOverview;
    std::map<QDate, std::unique_ptr<CategoryExpenseProvider>> m_categoryExpenses;
    std::unique_ptr<MonthlyTrendProvider> m_monthlyTrend;
    std::unique_ptr<InvestmentSyncNotifier> m_investmentSync;
    std::unique_ptr<AiConfigProvider> m_aiConfig;
    std::unique_ptr<AiAnalysisController> m_aiAnalysisController;
};
