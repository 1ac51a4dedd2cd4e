#include "features/transaction/view/transaction_list_page_state.h"

#include "core/errors/app_error.h"
#include "core/ledger/transaction_types.h"
#include "core/view/screen_services.h"
#include "features/account/controller/accounts_provider.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QPointer>

TransactionListPageState::TransactionListPageState(QObject *parent)
    : TransactionListPageState(ScreenServices<TransactionListPageState>::take(), parent)
{}

TransactionListPageState::TransactionListPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(services.ledger))
{
    TransactionsProvider *transactions = services.transactions;
    AccountsProvider *accounts = services.accounts;
    CashbacksProvider *cashbacks = services.cashbacks;
    if (!transactions || !accounts || !cashbacks)
        return;
    // Accounts and cashbacks without a value yet count as empty.
    const auto follow = [this, transactions, accounts, cashbacks] {
        switch (transactions->status()) {
        case ObservableState::Status::Loading:
            if (!transactions->hasValue()) {
                setLoading();
                return;
            }
            break;
        case ObservableState::Status::Error:
            setError(transactions->errorText());
            return;
        case ObservableState::Status::Data:
            break;
        }
        setData(transactions->value(), accounts->hasValue() ? accounts->value() : QList<AccountModel>(),
                cashbacks->hasValue() ? cashbacks->value() : QList<CashbackModel>());
    };
    connect(transactions, &ObservableState::changed, this, follow);
    connect(accounts, &ObservableState::changed, this, follow);
    connect(cashbacks, &ObservableState::changed, this, follow);
    follow();
}

void TransactionListPageState::setData(QList<TransactionModel> transactions, QList<AccountModel> accounts,
                                       QList<CashbackModel> cashbacks)
{
    m_transactions = std::move(transactions);
    m_accounts = std::move(accounts);
    m_cashbacks = std::move(cashbacks);
    m_loading = false;
    m_errorText.clear();
    rebuild();
}

void TransactionListPageState::setLoading()
{
    m_loading = true;
    m_errorText.clear();
    Q_EMIT changed();
}

void TransactionListPageState::setError(const QString &text)
{
    m_loading = false;
    m_errorText = QStringLiteral("出错啦: ") + text;
    Q_EMIT changed();
}

void TransactionListPageState::setTypeFilter(const QString &type)
{
    if (type == m_filter.type && m_filter.category == QLatin1String("all"))
        return;
    m_filter.type = type;
    m_filter.category = QStringLiteral("all");
    rebuild();
}

void TransactionListPageState::setCategoryFilter(const QString &category)
{
    if (category == m_filter.category)
        return;
    m_filter.category = category;
    rebuild();
}

void TransactionListPageState::rebuild()
{
    m_rows.setLayout(TransactionListLayout(m_transactions, m_accounts, m_cashbacks, m_filter));
    Q_EMIT changed();
}

void TransactionListPageState::chooseCard(int row)
{
    const TransactionModel *transaction = m_rows.transactionAt(row);
    if (!transaction)
        return;
    m_chosen = *transaction;
    Q_EMIT changed();
}

bool TransactionListPageState::chosenIsExpense() const
{
    return m_chosen && m_chosen->type() == TransactionTypes::expense;
}

QVariant TransactionListPageState::chosenTransaction() const
{
    return m_chosen ? QVariant::fromValue(*m_chosen) : QVariant();
}

void TransactionListPageState::recordCashbackForChosen()
{
    if (!m_chosen || !m_chosen->id())
        return;
    if (m_rows.layout().hasCashback(*m_chosen)) {
        Q_EMIT message(QStringLiteral("该笔支出已记录过返利了~"));
        return;
    }
    Q_EMIT navigate(QStringLiteral("/add_cashback?expenseId=%1").arg(*m_chosen->id()), QVariant());
}

void TransactionListPageState::deleteChosen()
{
    if (m_chosen)
        deleteTransaction(*m_chosen);
}

QCoro::Task<> TransactionListPageState::deleteTransaction(TransactionModel transaction)
{
    // Both outlive the screen: the deletion and the restarts stand when it was left meanwhile.
    const auto remove = m_actions.deleteTransaction;
    const auto restartCollections = m_actions.restartCollections;
    QPointer<TransactionListPageState> self(this);
    try {
        QCoro::Task<> deleting = remove(std::move(transaction));
        co_await std::move(deleting);
    } catch (const AppError &error) {
        if (self)
            Q_EMIT message(QStringLiteral("删除失败: ") + error.message());
        co_return;
    }
    restartCollections();
    if (self)
        Q_EMIT message(QStringLiteral("已删除该笔流水"));
}

void TransactionListPageState::refresh()
{
    refreshAll();
}

QCoro::Task<> TransactionListPageState::refreshAll()
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    Q_EMIT changed();
    const auto refreshCaches = m_actions.refreshAllCaches;
    const auto restartCollections = m_actions.restartCollections;
    QPointer<TransactionListPageState> self(this);
    // refreshAllCaches fails silently; an error here would come from a fault of the program.
    QCoro::Task<> refreshing = refreshCaches();
    co_await std::move(refreshing);
    restartCollections();
    if (!self)
        co_return;
    m_refreshing = false;
    Q_EMIT changed();
}
