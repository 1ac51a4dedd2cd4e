#pragma once

#include "core/time/record_time.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class BackendClient;

// The two numbers the ledger moves, each changed by one atomic increment in the backend
// (the functions adjust_account_balance and adjust_budget_used_amount) rather than a read
// followed by a write, so that two devices changing the same account at the same moment lose
// nothing. A missing row is no error: an account that was deleted keeps no balance, and a
// month without a budget has no usage to move.
class LedgerAdjustments
{
public:
    // The client must outlive this object.
    explicit LedgerAdjustments(BackendClient *client);

    // Adds change to the balance of the account.
    QCoro::Task<> adjustAccountBalance(qint64 accountId, double change) const;

    // Adds change to the used amount of the account's budget for the month of `time` in local
    // time; of several such budgets the first (lowest id) is changed.
    QCoro::Task<> adjustBudgetUsedAmount(qint64 accountId, RecordTime time, double change) const;
    // The same for the month key ("2026-03") of a budget.
    QCoro::Task<> adjustBudgetUsedAmount(qint64 accountId, QString month, double change) const;

private:
    QCoro::Task<> callAdjustment(QString function, QJsonObject arguments) const;

    BackendClient *m_client;
};
