#pragma once

#include <QCoroTask>

class BackendClient;

// A made-up household ledger for benchmarks, the same on every run: 6 accounts, 15 categories,
// `transactions` entries spread over the eight years up to today (mostly expenses, some income
// and transfers, notes on most), a budget per account and month of the last year, cashback on
// one expense in a hundred and three investments. Stored for the client's signed-in user.
QCoro::Task<> storeHouseholdLedger(BackendClient *client, int transactions);
