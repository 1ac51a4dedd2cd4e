#include "core/ledger/ledger_adjustments.h"

#include "core/backend/backend_client.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

LedgerAdjustments::LedgerAdjustments(BackendClient *client)
    : m_client(client)
{
}

// (The arguments are built outside the coroutines: g++ 12 rejects braced JSON objects in them.)

QCoro::Task<> LedgerAdjustments::adjustAccountBalance(qint64 accountId, double change) const
{
    return callAdjustment(u"adjust_account_balance"_s, {{u"account_id"_s, accountId}, {u"delta"_s, change}});
}

QCoro::Task<> LedgerAdjustments::adjustBudgetUsedAmount(qint64 accountId, RecordTime time, double change) const
{
    return callAdjustment(u"adjust_budget_used_amount"_s,
                          {{u"account_id"_s, accountId}, {u"month"_s, time.monthKey()}, {u"delta"_s, change}});
}

QCoro::Task<> LedgerAdjustments::callAdjustment(QString function, QJsonObject arguments) const
{
    co_await m_client->rpc(std::move(function), std::move(arguments)); // answers nothing
}
