#include "features/import/repository/import_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/store/preferences_store.h"
#include "features/cashback/models/cashback_model.h"
#include "features/import/models/import_preview.h"
#include "features/import/repository/batch_adjustments.h"
#include "features/transaction/models/transaction_effects.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace {

const QString choicesKey = QStringLiteral("import_choices");
const QString transactionsTable = QStringLiteral("transactions");

} // namespace

ImportRepository::ImportRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
    , m_adjustments(client)
{}

QCoro::Task<ImportChoices> ImportRepository::loadChoices() const
{
    try {
        const std::optional<QString> text = co_await m_store->getString(choicesKey);
        if (text)
            co_return ImportChoices::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
    } catch (const AppError &) {
        // Choices only save typing; a damaged file starts them afresh.
    }
    co_return ImportChoices();
}

QCoro::Task<> ImportRepository::saveChoices(ImportChoices choices) const
{
    const QString text = QString::fromUtf8(QJsonDocument(choices.toJson()).toJson(QJsonDocument::Compact));
    co_await m_store->setString(choicesKey, text);
}

QCoro::Task<QList<AccountModel>> ImportRepository::accounts() const
{
    const QueryBuilder query = m_client->from(QStringLiteral("accounts")).select().orderDesc(QStringLiteral("id"));
    const QJsonArray rows = co_await query.list();
    QList<AccountModel> accounts;
    accounts.reserve(rows.size());
    for (const QJsonValue &row : rows)
        accounts.append(AccountModel::fromJson(row.toObject()));
    co_return accounts;
}

QCoro::Task<QList<DuplicateFinder::Entry>> ImportRepository::bookedEntries() const
{
    const QueryBuilder query = m_client->from(transactionsTable)
                                   .select(QStringLiteral("id,from_account,to_account,amount,type,time,order_id"));
    const QJsonArray rows = co_await query.list();
    QList<DuplicateFinder::Entry> entries;
    entries.reserve(rows.size());
    for (const QJsonValue &row : rows)
        entries.append(ImportPreview::duplicateEntryOf(TransactionModel::fromJson(row.toObject())));
    co_return entries;
}

QCoro::Task<QSet<QPair<qint64, QString>>> ImportRepository::existingBudgets() const
{
    const QueryBuilder query = m_client->from(QStringLiteral("budgets")).select(QStringLiteral("account_id,month"));
    const QJsonArray rows = co_await query.list();
    QSet<QPair<qint64, QString>> budgets;
    for (const QJsonValue &row : rows) {
        const QJsonObject budget = row.toObject();
        budgets.insert(
            {budget.value(QStringLiteral("account_id")).toInteger(), budget.value(QStringLiteral("month")).toString()});
    }
    co_return budgets;
}

QCoro::Task<> ImportRepository::deleteBatch(QString batchId) const
{
    const QueryBuilder remove = m_client->from(transactionsTable).remove().eq(QStringLiteral("batch_id"), batchId);
    co_await remove.execute();
}

QCoro::Task<bool> ImportRepository::book(QString batchId, QList<TransactionModel> transactions,
                                         std::function<void(int)> progress, std::function<bool()> cancelled) const
{
    BatchAdjustments adjustments;
    QJsonArray rows;
    for (const TransactionModel &transaction : std::as_const(transactions)) {
        QJsonObject row = transaction.toJsonWithNulls();
        row.insert(QStringLiteral("batch_id"), batchId);
        rows.append(row);
        adjustments.add(TransactionEffects::of(transaction));
    }

    // The rows first: until the adjustments are made, deleting them undoes everything.
    std::exception_ptr failure;
    bool wasCancelled = false;
    try {
        for (qsizetype start = 0; start < rows.size(); start += rowsPerRequest) {
            if (cancelled()) {
                wasCancelled = true;
                break;
            }
            QJsonArray part;
            for (qsizetype i = start; i < std::min(rows.size(), start + rowsPerRequest); ++i)
                part.append(rows.at(i));
            const QueryBuilder insert = m_client->from(transactionsTable).insert(part);
            co_await insert.execute();
            progress(static_cast<int>(std::min(rows.size(), start + rowsPerRequest)));
        }
        if (!wasCancelled) {
            const QSet<QPair<qint64, QString>> budgets = co_await existingBudgets();
            co_await adjustments.apply(m_adjustments, budgets);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && !wasCancelled)
        co_return true;

    try {
        co_await deleteBatch(batchId);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return false;
}

QCoro::Task<> ImportRepository::undo(QString batchId) const
{
    const QueryBuilder batchQuery = m_client->from(transactionsTable).select().eq(QStringLiteral("batch_id"), batchId);
    const QJsonArray rows = co_await batchQuery.list();
    if (rows.isEmpty())
        co_return;

    BatchAdjustments adjustments;
    QHash<qint64, TransactionModel> byId;
    for (const QJsonValue &row : rows) {
        const TransactionModel transaction = TransactionModel::fromJson(row.toObject());
        adjustments.add(TransactionEffects::of(transaction, true));
        byId.insert(*transaction.id(), transaction);
    }
    // Cashback booked for an imported expense goes with it, as when the expense is deleted:
    // off the receiving account, and back onto the budget it had lowered.
    const QueryBuilder cashbackQuery = m_client->from(QStringLiteral("cashback_records")).select();
    const QJsonArray cashbacks = co_await cashbackQuery.list();
    for (const QJsonValue &row : cashbacks) {
        const CashbackModel cashback = CashbackModel::fromJson(row.toObject());
        const auto expense = byId.constFind(cashback.expenseTransactionId());
        if (expense == byId.cend() || cashback.cashbackAmount() <= 0)
            continue;
        adjustments.addBalance(cashback.receiveAccount(), -cashback.cashbackAmount());
        if (expense->fromAccount())
            adjustments.addBudget(*expense->fromAccount(), expense->time().monthKey(), cashback.cashbackAmount());
    }

    const QSet<QPair<qint64, QString>> budgets = co_await existingBudgets();
    co_await adjustments.apply(m_adjustments, budgets);
    std::exception_ptr failure;
    try {
        co_await deleteBatch(batchId); // the backend removes their cashback rows with them
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The rows stay: so must their effects.
    try {
        const BatchAdjustments restore = adjustments.reversed();
        co_await restore.apply(m_adjustments, budgets);
    } catch (...) {
        // The backend cannot be reached any more; the deletion's failure is the one to report.
    }
    std::rethrow_exception(failure);
}
