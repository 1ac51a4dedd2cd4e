#pragma once

#include "core/view/app_context.h"
#include "features/transaction/view/ledger_actions.h"
#include "features/transaction/view/transaction_list_model.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AccountsProvider;
class CashbacksProvider;
class TransactionSearch;
class TransactionsProvider;

// The ledger tab: the search, the type and category filters, the day-grouped rows, the summary
// bar, and what the card actions (edit, delete, record a cashback) and pull-to-refresh do.
class TransactionListPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString typeFilter READ typeFilter WRITE setTypeFilter NOTIFY changed)
    Q_PROPERTY(QString categoryFilter READ categoryFilter WRITE setCategoryFilter NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(bool showCategoryRow READ showCategoryRow NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool offersImport READ offersImport NOTIFY changed)
    Q_PROPERTY(bool showSummary READ showSummary NOTIFY changed)
    Q_PROPERTY(QString summaryLabel READ summaryLabel NOTIFY changed)
    Q_PROPERTY(QString summaryTotal READ summaryTotal NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(TransactionListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool chosenIsExpense READ chosenIsExpense NOTIFY changed)

public:
    struct Services
    {
        LedgerActions ledger;
        // The lists the screen follows; without them (tests) setData() gives the data.
        TransactionsProvider *transactions = nullptr;
        AccountsProvider *accounts = nullptr;
        CashbacksProvider *cashbacks = nullptr;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit TransactionListPageState(QObject *parent = nullptr);
    explicit TransactionListPageState(Services services, QObject *parent = nullptr);

    // The lists the screen shows; an error text instead of transactions shows the error view.
    void setData(QList<TransactionModel> transactions, QList<AccountModel> accounts, QList<CashbackModel> cashbacks);
    void setLoading();
    void setError(const QString &text);

    // The search field's line (TransactionQuery): while it holds a term, the list shows only the
    // transactions it finds, under the type and category filters, and the summary bar their
    // count and sums. The search index is built the first time a line is searched, on a worker
    // thread; until it is there, and while it is rebuilt after a change, the list shows what
    // the index before it finds.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool searching() const { return !m_searchText.trimmed().isEmpty(); }
    // A card's title with the searched words it holds in the colour (rich text, the rest
    // escaped); empty when it holds none, so the card shows its plain title.
    Q_INVOKABLE QString markedTitle(const QString &title, const QColor &colour) const;

    QString typeFilter() const { return m_filter.type; }
    void setTypeFilter(const QString &type);
    QString categoryFilter() const { return m_filter.category; }
    void setCategoryFilter(const QString &category);
    QStringList categories() const { return m_rows.layout().categories(); }
    bool showCategoryRow() const { return !categories().isEmpty(); }
    bool isEmpty() const { return m_rows.layout().isEmpty(); }
    // No transaction at all (not merely none under the filters): the empty list offers to import.
    bool offersImport() const { return m_transactions.isEmpty() && !m_loading && m_errorText.isEmpty(); }
    bool showSummary() const { return searching() || m_rows.layout().showSummary(); }
    QString summaryLabel() const;
    QString summaryTotal() const;
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool refreshing() const { return m_refreshing; }
    TransactionListModel *rows() { return &m_rows; }

    // A tap on a card. Its transaction is what the action sheet and the delete confirmation
    // act on, whichever rows new data moves meanwhile.
    Q_INVOKABLE void chooseCard(int row);
    bool chosenIsExpense() const;
    // "编辑流水": the chosen transaction as the entry screen's argument (edit mode).
    Q_INVOKABLE QVariant chosenTransaction() const;
    // "记录返利": the cashback form, unless this expense has one already.
    Q_INVOKABLE void recordCashbackForChosen();
    // "确认删除" of the confirmation.
    Q_INVOKABLE void deleteChosen();
    QCoro::Task<> deleteTransaction(TransactionModel transaction);
    // Pull-to-refresh.
    Q_INVOKABLE void refresh();
    QCoro::Task<> refreshAll();

Q_SIGNALS:
    void changed();
    void message(const QString &text);
    // The screen opens this location (with a record for the entry screen).
    void navigate(const QString &location, const QVariant &extra);

private:
    void rebuild();
    // The transactions the search line finds (m_found), from the index as it is.
    void runSearch();

    LedgerActions m_actions;
    TransactionsProvider *m_transactionsProvider = nullptr;
    AccountsProvider *m_accountsProvider = nullptr;
    TransactionSearch *m_search = nullptr;
    QString m_searchText;
    QStringList m_searchWords; // the words, tags and account names of the line, to mark
    QList<TransactionModel> m_found;
    QList<TransactionModel> m_transactions;
    QList<AccountModel> m_accounts;
    QList<CashbackModel> m_cashbacks;
    TransactionListFilter m_filter;
    TransactionListModel m_rows;
    std::optional<TransactionModel> m_chosen;
    bool m_loading = true;
    QString m_errorText;
    bool m_refreshing = false;
};
