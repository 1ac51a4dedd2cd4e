#pragma once

#include <QCoroTask>

class AppContainer;
class BackendClient;

// Writes a small, believable ledger for the signed-in user through the repositories, so
// screenshots show filled screens: six accounts, three holdings, about 25 transactions of the
// last ten days, budgets of two accounts for the current month, two cashbacks, and the
// expenses of the thirteen months before this one for the statistics' trends. Throws AppError
// when a write fails.
QCoro::Task<> seedDemoData(AppContainer *container, BackendClient *client);
