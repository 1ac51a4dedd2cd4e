#include "features/import/view/import_list_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/view/screen_services.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

ImportListPageState::ImportListPageState(QObject *parent)
    : ImportListPageState(ScreenServices<ImportListPageState>::take(), parent)
{
}

ImportListPageState::ImportListPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    TransactionsProvider *transactions = m_services.transactions;
    if (!transactions)
        return;
    const auto follow = [this, transactions] {
        switch (transactions->status()) {
        case ObservableState::Status::Loading:
            if (!transactions->hasValue()) {
                m_loading = true;
                m_errorText.clear();
                Q_EMIT changed();
                return;
            }
            break;
        case ObservableState::Status::Error:
            m_loading = false;
            m_errorText = u"出错啦: "_s + transactions->errorText();
            Q_EMIT changed();
            return;
        case ObservableState::Status::Data:
            break;
        }
        setTransactions(transactions->value());
    };
    connect(transactions, &ObservableState::changed, this, follow);
    follow();
}

void ImportListPageState::setTransactions(const QList<TransactionModel> &transactions)
{
    m_entries = ImportHistoryEntry::of(transactions);
    m_loading = false;
    m_errorText.clear();
    Q_EMIT changed();
}

QVariantList ImportListPageState::entries() const
{
    QVariantList entries;
    for (const ImportHistoryEntry &entry : m_entries) {
        QStringList totals;
        if (entry.expenses > 0)
            totals.append(u"支出 "_s + moneyText(entry.expenses));
        if (entry.incomes > 0)
            totals.append(u"收入 "_s + moneyText(entry.incomes));
        if (entry.transfers > 0)
            totals.append(u"转账 "_s + moneyText(entry.transfers));
        const QString title = entry.format ? billFormatTitle(*entry.format) + u"账单"_s : u"导入的账单"_s;
        entries.append(QVariantMap{
            {u"batchId"_s, entry.batchId},
            {u"title"_s, title},
            {u"time"_s, entry.time.isValid() ? entry.time.toString(u"yyyy-MM-dd HH:mm"_s) : QString()},
            {u"rows"_s, u"%1 笔"_s.arg(entry.rows)},
            {u"totals"_s, totals.join(u" · "_s)},
            {u"undoQuestion"_s, u"撤销这次导入？将删除其中的 %1 笔交易，并恢复它们对账户余额和预算的影响。"_s.arg(entry.rows)},
        });
    }
    return entries;
}

void ImportListPageState::undo(const QString &batchId)
{
    if (!m_undoing.isEmpty() || batchId.isEmpty())
        return;
    runUndo(batchId);
}

QCoro::Task<> ImportListPageState::runUndo(QString batchId)
{
    QPointer<ImportListPageState> self(this);
    const Services services = m_services;
    m_undoing = batchId;
    Q_EMIT changed();
    try {
        co_await services.undoImport(batchId);
    } catch (const AppError &error) {
        if (self) {
            m_undoing.clear();
            Q_EMIT changed();
            Q_EMIT message(u"撤销失败: "_s + error.message());
        }
        co_return;
    }
    // The undo stands even when the caches cannot be refreshed now: the restarted collections
    // read the backend again.
    try {
        co_await services.refreshAllCaches();
    } catch (const AppError &) {
    }
    services.restartCollections();
    if (!self)
        co_return;
    m_undoing.clear();
    Q_EMIT changed();
    Q_EMIT message(u"已撤销导入"_s);
}
