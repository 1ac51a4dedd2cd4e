#include "app/program_routes.h"

RouteTable programRoutes()
{
    return RouteTable({
        {QStringLiteral("/login"), QStringLiteral("LoginPage"), QStringLiteral("登录"), RoutePlacement::Root},
        {QStringLiteral("/"), QStringLiteral("AccountListPage"), QStringLiteral("我的资产"), RoutePlacement::Shell},
        {QStringLiteral("/transactions"), QStringLiteral("TransactionListPage"), QStringLiteral("账单流水"),
         RoutePlacement::Shell},
        {QStringLiteral("/budgets"), QStringLiteral("BudgetDashboardPage"), QStringLiteral("月度预算"),
         RoutePlacement::Shell},
        {QStringLiteral("/cashbacks"), QStringLiteral("CashbackDashboardPage"), QStringLiteral("羊毛返现"),
         RoutePlacement::Shell},
        {QStringLiteral("/statistics"), QStringLiteral("StatisticsDashboardPage"), QStringLiteral("统计数据"),
         RoutePlacement::Shell},
        {QStringLiteral("/ai"), QStringLiteral("AiAnalysisPage"), QStringLiteral("AI 财务分析"), RoutePlacement::Shell},
        {QStringLiteral("/add_account"), QStringLiteral("AddAccountPage"), QStringLiteral("添加账户"),
         RoutePlacement::Root},
        {QStringLiteral("/add_transaction"), QStringLiteral("AddTransactionPage"), QStringLiteral("记一笔"),
         RoutePlacement::Root},
        {QStringLiteral("/add_budget"), QStringLiteral("AddBudgetPage"), QStringLiteral("设置月度预算"),
         RoutePlacement::Root},
        {QStringLiteral("/add_cashback"), QStringLiteral("AddCashbackPage"), QStringLiteral("录入返现"),
         RoutePlacement::Root,
         // The cashback form is built for one expense.
         QStringLiteral("expenseId"), QStringLiteral("缺少支出单号")},
        {QStringLiteral("/add_investment"), QStringLiteral("AddInvestmentPage"), QStringLiteral("添加投资组合"),
         RoutePlacement::Root},
        {QStringLiteral("/import"), QStringLiteral("ImportPage"), QStringLiteral("导入账单"), RoutePlacement::Root},
        {QStringLiteral("/imports"), QStringLiteral("ImportListPage"), QStringLiteral("导入记录"),
         RoutePlacement::Root},
    });
}
