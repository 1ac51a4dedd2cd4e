/*
 * Joins the transactions, accounts and cashbacks into the rows of the list screen and handles what
 * the user does with them. Changes of data, filter or search text end in rebuild(), which makes a
 * new layout and emits changed(). A search puts its own results in place of the full list and then
 * passes through the same filters and grouping. Deleting and refreshing are coroutines that may
 * outlast this object, so they copy the functions they need and test a QPointer before touching it
 * again.
 */
#include "features/transaction/view/transaction_list_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"
#include "core/view/screen_services.h"
#include "features/account/controller/accounts_provider.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/search/transaction_query.h"
#include "features/transaction/search/transaction_search.h"

#include <QPointer>

#include <algorithm>

TransactionListPageState::TransactionListPageState(QObject *parent)
    : TransactionListPageState(ScreenServices<TransactionListPageState>::take(), parent)
{}

TransactionListPageState::TransactionListPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(services.ledger))
    , m_transactionsProvider(services.transactions)
    , m_accountsProvider(services.accounts)
{
    TransactionsProvider *transactions = services.transactions;
    AccountsProvider *accounts = services.accounts;
    CashbacksProvider *cashbacks = services.cashbacks;
    // Without all three providers nothing is connected, and the state changes only through direct
    // calls such as setData().
    if (!transactions || !accounts || !cashbacks)
        return;
    // Accounts and cashbacks without a value yet count as empty.
    const auto follow = [this, transactions, accounts, cashbacks] {
        // A reload that still has a value keeps showing it, so the list doesn't give way to a
        // loading state. An error is shown even if an older value exists.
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
    // The signals report only later changes, so the present state is read once here.
    follow();
}

void TransactionListPageState::setData(QList<TransactionModel> transactions, QList<AccountModel> accounts,
                                       QList<CashbackModel> cashbacks)
{
    // During a search the new transactions don't show yet, as rebuild() uses m_found until the
    // search index reports its change. New accounts and cashbacks take effect at once.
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
    // The rows and the stored data stay as they were; only the text marks the failure.
    m_errorText = QStringLiteral("出错啦: ") + text;
    Q_EMIT changed();
}

void TransactionListPageState::setTypeFilter(const QString &type)
{
    // Choosing the current type again is ignored only while no category is set; otherwise it
    // clears the category, as a change of type does.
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

void TransactionListPageState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_searchWords.clear();
    const TransactionQuery query = TransactionQuery::parse(text);
    for (const TransactionQuery::Term &term : query.terms()) {
        // Empty words must stay out: markedTitle() steps forward by the word's length and would
        // loop forever on a length of zero.
        if (!term.text.isEmpty())
            m_searchWords.append(term.text);
    }
    // The search object is made at the first real search and kept for later ones. It is a child of
    // this state, and its signal reruns the query whenever the index changes.
    if (searching() && !m_search && m_transactionsProvider && m_accountsProvider) {
        m_search = new TransactionSearch(ListSource<TransactionModel>::of(m_transactionsProvider),
                                         ListSource<AccountModel>::of(m_accountsProvider), {}, this);
        connect(m_search, &TransactionSearch::indexChanged, this, [this] {
            if (!searching())
                return;
            runSearch();
            rebuild();
        });
    }
    // The results have to be renewed before rebuild(), which reads m_found.
    runSearch();
    rebuild();
}

QString TransactionListPageState::markedTitle(const QString &title, const QColor &colour) const
{
    // Each word's places in the title as [start, end), merged where they touch.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QString &word : m_searchWords) {
        for (qsizetype at = title.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = title.indexOf(word, at + word.size(), Qt::CaseInsensitive))
            spans.append({at, at + word.size()});
    }
    // An empty string means that no word occurs in the title, as when a match lies elsewhere in
    // the transaction.
    if (spans.isEmpty())
        return {};
    std::sort(spans.begin(), spans.end());
    const QString open = QStringLiteral("<font color=\"%1\">").arg(colour.name());
    QString marked;
    qsizetype done = 0;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const qsizetype start = spans[i].first;
        qsizetype end = spans[i].second;
        // Sorted spans are joined while the next one starts at or before the current end. In
        // "abcd" the words "abc" and "cd" give [0, 3) and [2, 4), which become one mark over [0,
        // 4).
        while (i + 1 < spans.size() && spans[i + 1].first <= end)
            end = std::max(end, spans[++i].second);
        // Words are found in the plain title and the pieces escaped afterwards, so a "<" in a note
        // appears as text and the positions stay right.
        marked += title.mid(done, start - done).toHtmlEscaped() + open + title.mid(start, end - start).toHtmlEscaped() +
            QStringLiteral("</font>");
        done = end;
    }
    return marked + title.mid(done).toHtmlEscaped();
}

void TransactionListPageState::runSearch()
{
    m_found.clear();
    if (!m_search || !searching())
        return;
    // The positions refer to the index's own list, which may differ from m_transactions. The
    // matches are copied so that m_found holds when the index changes later.
    const QList<TransactionModel> &indexed = m_search->indexedTransactions();
    const QList<qsizetype> positions = m_search->search(m_searchText);
    m_found.reserve(positions.size());
    for (const qsizetype position : positions)
        m_found.append(indexed.at(position));
}

void TransactionListPageState::rebuild()
{
    // The filter goes along with the layout, and the model compares it: new search results under
    // the same filter update rows in place, while another filter resets them.
    m_rows.setLayout(TransactionListLayout(searching() ? m_found : m_transactions, m_accounts, m_cashbacks, m_filter));
    Q_EMIT changed();
}

QString TransactionListPageState::summaryLabel() const
{
    if (!searching())
        return m_rows.layout().summaryLabel();
    const TransactionListLayout &layout = m_rows.layout();
    // A day has exactly one header, so rows less days leaves the cards: 10 rows over 3 days are 7
    // transactions.
    return QStringLiteral("找到 %1 笔").arg(layout.rows().size() - layout.days().size());
}

QString TransactionListPageState::summaryTotal() const
{
    if (!searching())
        return m_rows.layout().summaryTotalText();
    // Summed by the cent, so that many days' totals add up to what their cards show.
    qint64 expenseCents = 0;
    qint64 incomeCents = 0;
    for (const TransactionListLayout::Day &day : m_rows.layout().days()) {
        expenseCents += centsOf(day.expenseTotal);
        incomeCents += centsOf(day.incomeTotal);
    }
    // The date stays unset because dayTotalsText() reads only the two sums. Results made up of
    // transfers alone give an empty text.
    return TransactionListLayout::dayTotalsText(
        {.expenseTotal = yuanOf(expenseCents), .incomeTotal = yuanOf(incomeCents)});
}

void TransactionListPageState::chooseCard(int row)
{
    const TransactionModel *transaction = m_rows.transactionAt(row);
    if (!transaction)
        return;
    // A copy is kept, so the choice survives a rebuild that moves or removes its row.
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
    // The route below needs the id, so a transaction without one is passed over.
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
    // The coroutine receives its own copy, so choosing another card meanwhile doesn't alter what
    // is deleted.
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
        // A failed deletion returns from the handler without restarting the collections, as the
        // ledger is taken to be unchanged. Only AppError is turned into a message.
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
    // The flag is set before the first suspension, so a second pull during a running refresh
    // returns at once.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    Q_EMIT changed();
    const auto refreshCaches = m_actions.refreshAllCaches;
    const auto restartCollections = m_actions.restartCollections;
    // After the wait, members may be read or written only once self has been checked; the copied
    // functions above don't need it.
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
