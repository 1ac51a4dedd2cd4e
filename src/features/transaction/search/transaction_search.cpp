/*
 * Joins the live lists of transactions and accounts to a search index. A new transaction list
 * starts rebuild(), which hands copies of the data to a worker, waits, and puts list and index in
 * place together; a change of accounts only swaps the names. m_building lets one build run at a
 * time, and m_changedWhileBuilding records that the list must be looked at again afterwards.
 */
#include "features/transaction/search/transaction_search.h"

#include <QPointer>

TransactionSearch::TransactionSearch(ListSource<TransactionModel> transactions, ListSource<AccountModel> accounts,
                                     TagsOf tagsOf, QObject *parent)
    : QObject(parent)
    , m_transactions(std::move(transactions))
    , m_accounts(std::move(accounts))
    , m_tagsOf(std::move(tagsOf))
{
    connect(m_transactions.state, &ObservableState::changed, this, &TransactionSearch::onTransactionsChanged);
    connect(m_accounts.state, &ObservableState::changed, this, &TransactionSearch::onAccountsChanged);
    // The list may hold a value already, and then no change need come to start the first build.
    onTransactionsChanged();
}

QList<qsizetype> TransactionSearch::search(QStringView line) const
{
    return m_index.search(TransactionQuery::parse(line));
}

QHash<qint64, QString> TransactionSearch::accountNames() const
{
    QHash<qint64, QString> names;
    const QList<AccountModel> accounts = m_accounts.records();
    for (const AccountModel &account : accounts) {
        if (account.id())
            names.insert(*account.id(), account.name());
    }
    return names;
}

void TransactionSearch::onTransactionsChanged()
{
    if (!m_transactions.state->hasValue())
        return;
    if (m_building) {
        m_changedWhileBuilding = true;
        return;
    }
    // A change of status alone (an error, a restart) keeps the list it had.
    if (m_transactions.records().isSharedWith(m_indexed))
        return;
    rebuild();
}

void TransactionSearch::onAccountsChanged()
{
    m_index.setAccountNames(accountNames());
    Q_EMIT indexChanged();
}

QCoro::Task<> TransactionSearch::rebuild()
{
    // The object may be destroyed while the build is awaited; after that no member may be touched.
    QPointer<TransactionSearch> self(this);
    m_building = true;
    m_changedWhileBuilding = false;
    QList<TransactionModel> transactions = m_transactions.records();
    QList<QStringList> tags = m_tagsOf ? m_tagsOf(transactions) : QList<QStringList>();
    // The build reads only values in memory and throws nothing.
    QCoro::Task<TransactionSearchIndex> building =
        TransactionSearchIndex::buildOnWorker(transactions, accountNames(), std::move(tags));
    TransactionSearchIndex index = co_await std::move(building);
    if (!self)
        co_return;
    // Cleared before onTransactionsChanged() is called below, which would otherwise only set
    // m_changedWhileBuilding again and start no build.
    m_building = false;
    m_indexed = std::move(transactions);
    m_index = std::move(index);
    // Names that came meanwhile were given to the index being replaced.
    m_index.setAccountNames(accountNames());
    Q_EMIT indexChanged();
    if (m_changedWhileBuilding)
        onTransactionsChanged();
}
