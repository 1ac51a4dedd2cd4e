#include "core/ledger/ledger_adjustments.h"

#include "core/backend/backend_client.h"

#include <QJsonObject>

LedgerAdjustments::LedgerAdjustments(BackendClient *client)
    : m_client(client)
{}

// (The arguments are built outside the coroutines: g++ 12 rejects braced JSON objects in them.)

QCoro::Task<> LedgerAdjustments::adjustAccountBalance(qint64 accountId, double change) const
{
    return callAdjustment(QStringLiteral("adjust_account_balance"),
                          {{QStringLiteral("account_id"), accountId}, {QStringLiteral("delta"), change}});
}

QCoro::Task<> LedgerAdjustments::adjustBudgetUsedAmount(qint64 accountId, RecordTime time, double change) const
{
    return adjustBudgetUsedAmount(accountId, time.monthKey(), change);
}

QCoro::Task<> LedgerAdjustments::adjustBudgetUsedAmount(qint64 accountId, QString month, double change) const
{
    return callAdjustment(QStringLiteral("adjust_budget_used_amount"),
                          {{QStringLiteral("account_id"), accountId},
                           {QStringLiteral("month"), month},
                           {QStringLiteral("delta"), change}});
}

QCoro::Task<> LedgerAdjustments::callAdjustment(QString function, QJsonObject arguments) const
{
    co_await m_client->rpc(std::move(function), std::move(arguments)); // answers nothing
}
