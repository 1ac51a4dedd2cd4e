#pragma once

#include "core/state/list_source.h"
#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"
#include "features/transaction/search/transaction_search_index.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QStringView>

#include <functional>

// Keeps a TransactionSearchIndex of the transactions as they are: whenever their list changes
// the index is built again on a worker thread, and whenever the accounts change it takes their
// new names at once. Until the new index is there, search() answers from the one before, over
// the list it was built from (indexedTransactions()). A change that comes while an index is
// being built starts one more build when that one ends, from the list as it is then.
class TransactionSearch : public QObject
{
    Q_OBJECT

public:
    // Each transaction's tags, at the same positions as the list it is given.
    using TagsOf = std::function<QList<QStringList>(const QList<TransactionModel> &)>;

    TransactionSearch(ListSource<TransactionModel> transactions, ListSource<AccountModel> accounts, TagsOf tagsOf = {},
                      QObject *parent = nullptr);

    // The index was built from the list as it is now.
    bool isCurrent() const { return !m_building && m_indexed.isSharedWith(m_transactions.records()); }
    // The list the index was built from: the positions search() gives point into it.
    const QList<TransactionModel> &indexedTransactions() const { return m_indexed; }
    QList<qsizetype> search(QStringView line) const;

Q_SIGNALS:
    // A new index, or new account names: a search may now answer differently.
    void indexChanged();

private:
    void onTransactionsChanged();
    void onAccountsChanged();
    QCoro::Task<> rebuild();
    QHash<qint64, QString> accountNames() const;

    ListSource<TransactionModel> m_transactions;
    ListSource<AccountModel> m_accounts;
    TagsOf m_tagsOf;
    QList<TransactionModel> m_indexed;
    TransactionSearchIndex m_index;
    bool m_building = false;
    bool m_changedWhileBuilding = false;
};
