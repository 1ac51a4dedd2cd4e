#include "features/cashback/repository/cashback_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"
#include "core/ledger/transaction_types.h"
#include "core/logging/log_categories.h"
#include "features/transaction/models/transaction_model.h"

namespace {

const QString cashbackTable = QStringLiteral("cashback_records");

} // namespace

CashbackRepository::CashbackRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
    , m_adjustments(client)
{}

CollectionSource CashbackRepository::watchCashbacks() const
{
    return tableCollectionSource(m_client, LedgerTables::cashbacks(), m_store);
}

QCoro::Task<> CashbackRepository::recordCashback(CashbackModel cashback)
{
    const double amount = cashback.cashbackAmount();

    // 1. The expense it was earned by, and the account it went into, must exist.
    const std::optional<QJsonObject> expenseRow = co_await m_client->from(QStringLiteral("transactions"))
                                                      .select()
                                                      .eq(QStringLiteral("id"), cashback.expenseTransactionId())
                                                      .maybeSingle();
    if (!expenseRow)
        throw AppError::invalidArgument(QStringLiteral("Transaction not found"));
    const TransactionModel expense = TransactionModel::fromJson(*expenseRow);
    if (expense.type() != TransactionTypes::expense)
        throw AppError::invalidArgument(QStringLiteral("Not an expense"));
    co_await m_client->from(QStringLiteral("accounts"))
        .select(QStringLiteral("id"))
        .eq(QStringLiteral("id"), cashback.receiveAccount())
        .single();

    // 2. The record first, then its effects.
    const QJsonObject stored =
        co_await m_client->from(cashbackTable).insert(cashback.toJson()).select(QStringLiteral("id")).single();
    bool balanceRaised = false;
    std::exception_ptr failure;
    try {
        co_await m_adjustments.adjustAccountBalance(cashback.receiveAccount(), amount);
        balanceRaised = true;
        if (expense.fromAccount())
            co_await m_adjustments.adjustBudgetUsedAmount(*expense.fromAccount(), expense.time(), -amount);
    } catch (const AppError &) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // 3. Leave no record whose effects are missing. The backend may be out of reach by now,
    // so this is a best effort; the caller gets the original error either way.
    try {
        if (balanceRaised)
            co_await m_adjustments.adjustAccountBalance(cashback.receiveAccount(), -amount);
        co_await m_client->from(cashbackTable)
            .remove()
            .eq(QStringLiteral("id"), stored.value(QStringLiteral("id")))
            .execute();
    } catch (const AppError &error) {
        qCWarning(lcLedger).noquote() << "A cashback record whose effects failed could not be taken back:"
                                      << error.message();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> CashbackRepository::deleteCashback(CashbackModel cashback)
{
    if (!cashback.id())
        co_return;
    const double amount = cashback.cashbackAmount();

    const std::optional<QJsonObject> expenseRow = co_await m_client->from(QStringLiteral("transactions"))
                                                      .select()
                                                      .eq(QStringLiteral("id"), cashback.expenseTransactionId())
                                                      .maybeSingle();
    co_await m_adjustments.adjustAccountBalance(cashback.receiveAccount(), -amount);
    if (expenseRow) {
        const TransactionModel expense = TransactionModel::fromJson(*expenseRow);
        if (expense.fromAccount())
            co_await m_adjustments.adjustBudgetUsedAmount(*expense.fromAccount(), expense.time(), amount);
    }
    co_await m_client->from(cashbackTable).remove().eq(QStringLiteral("id"), *cashback.id()).execute();
}
