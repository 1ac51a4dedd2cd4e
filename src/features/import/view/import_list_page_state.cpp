#include "features/import/view/import_list_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/logging/log_categories.h"
#include "core/time/date_text.h"
#include "core/view/screen_services.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QPointer>

ImportListPageState::ImportListPageState(QObject *parent)
    : ImportListPageState(ScreenServices<ImportListPageState>::take(), parent)
{}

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
            m_errorText = QStringLiteral("出错啦: ") + transactions->errorText();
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
            totals.append(QStringLiteral("支出 ") + moneyText(entry.expenses));
        if (entry.incomes > 0)
            totals.append(QStringLiteral("收入 ") + moneyText(entry.incomes));
        if (entry.transfers > 0)
            totals.append(QStringLiteral("转账 ") + moneyText(entry.transfers));
        const QString title =
            entry.format ? billFormatTitle(*entry.format) + QStringLiteral("账单") : QStringLiteral("导入的账单");
        entries.append(QVariantMap{
            {QStringLiteral("batchId"), entry.batchId},
            {QStringLiteral("title"), title},
            {QStringLiteral("time"), entry.time.isValid() ? DateText::minute(entry.time) : QString()},
            {QStringLiteral("rows"), QStringLiteral("%1 笔").arg(entry.rows)},
            {QStringLiteral("totals"), totals.join(QStringLiteral(" · "))},
            {QStringLiteral("undoQuestion"),
             QStringLiteral("撤销这次导入？将删除其中的 %1 笔交易，并恢复它们对账户余额和预算的影响。")
                 .arg(entry.rows)},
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
            Q_EMIT message(QStringLiteral("撤销失败: ") + error.message());
        }
        co_return;
    }
    // The undo stands even when the caches cannot be refreshed now: the restarted collections
    // read the backend again.
    try {
        co_await services.refreshAllCaches();
    } catch (const AppError &error) {
        qCWarning(lcImport).noquote() << "The offline data could not be refreshed after an undone import:"
                                      << error.message();
    }
    services.restartCollections();
    if (!self)
        co_return;
    m_undoing.clear();
    Q_EMIT changed();
    Q_EMIT message(QStringLiteral("已撤销导入"));
}
