#include "app/program_routes.h"

RouteTable programRoutes()
{
    return RouteTable({
        {QStringLiteral("/login"), QStringLiteral("Auth/LoginPage"), QStringLiteral("登录"), RoutePlacement::Root},
        {QStringLiteral("/"), QStringLiteral("Asset/AccountListPage"), QStringLiteral("我的资产"),
         RoutePlacement::Shell},
        {QStringLiteral("/transactions"), QStringLiteral("Transaction/TransactionListPage"), QStringLiteral("账单流水"),
         RoutePlacement::Shell},
        {QStringLiteral("/budgets"), QStringLiteral("Budget/BudgetDashboardPage"), QStringLiteral("月度预算"),
         RoutePlacement::Shell},
        {QStringLiteral("/cashbacks"), QStringLiteral("Cashback/CashbackDashboardPage"), QStringLiteral("羊毛返现"),
         RoutePlacement::Shell},
        {QStringLiteral("/statistics"), QStringLiteral("Statistics/StatisticsDashboardPage"),
         QStringLiteral("统计数据"), RoutePlacement::Shell},
        {QStringLiteral("/ai"), QStringLiteral("AiAnalysis/AiAnalysisPage"), QStringLiteral("AI 财务分析"),
         RoutePlacement::Shell},
        {QStringLiteral("/add_account"), QStringLiteral("Account/AddAccountPage"), QStringLiteral("添加账户"),
         RoutePlacement::Root},
        {QStringLiteral("/add_transaction"), QStringLiteral("Transaction/AddTransactionPage"), QStringLiteral("记一笔"),
         RoutePlacement::Root},
        {QStringLiteral("/add_budget"), QStringLiteral("Budget/AddBudgetPage"), QStringLiteral("设置月度预算"),
         RoutePlacement::Root},
        {QStringLiteral("/add_cashback"), QStringLiteral("Cashback/AddCashbackPage"), QStringLiteral("录入返现"),
         RoutePlacement::Root,
         // The cashback form is built for one expense.
         QStringLiteral("expenseId"), QStringLiteral("缺少支出单号")},
        {QStringLiteral("/add_investment"), QStringLiteral("Investment/AddInvestmentPage"),
         QStringLiteral("添加投资组合"), RoutePlacement::Root},
        {QStringLiteral("/import"), QStringLiteral("Import/ImportPage"), QStringLiteral("导入账单"),
         RoutePlacement::Root},
        {QStringLiteral("/imports"), QStringLiteral("Import/ImportListPage"), QStringLiteral("导入记录"),
         RoutePlacement::Root},
    });
}
