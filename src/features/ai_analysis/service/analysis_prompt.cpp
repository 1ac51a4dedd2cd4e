/*
 * Builds the prompt by appending one line per budget and per transaction under their headings,
 * then the closing request. Numbers go through shortestNumberText, and the order of both lists is
 * kept as given.
 */
#include "features/ai_analysis/service/analysis_prompt.h"

#include "core/format/number_text.h"

namespace {

constexpr qsizetype transactionLimit = 50;

// A missing category or note appears as the word "null", which keeps the number of columns the
// same in each line.
QString orNull(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("null"));
}

} // namespace

QString buildAnalysisPrompt(const std::optional<QList<BudgetModel>> &budgets,
                            const std::optional<QList<TransactionModel>> &transactions)
{
    QString prompt = QStringLiteral("我的本月财务数据如下：\n");
    if (budgets) {
        prompt += QStringLiteral("【预算情况】\n");
        for (const BudgetModel &budget : *budgets) {
            prompt += QStringLiteral("总预算: ") + shortestNumberText(budget.limitAmount()) +
                QStringLiteral(", 已用: ") + shortestNumberText(budget.usedAmount()) + u'\n';
        }
    }
    if (transactions) {
        prompt += QStringLiteral("\n【最近流水】\n");
        // first() requires a count within the list's size: 12 transactions give 12, 80 give 50.
        const qsizetype count = qMin(transactionLimit, transactions->size());
        for (const TransactionModel &transaction : transactions->first(count)) {
            // The first ten characters of an ISO date-time are its date, such as 2024-05-03.
            prompt += transaction.time().toIsoText().left(10) + QStringLiteral(" | ") + transaction.type() +
                QStringLiteral(" | 金额: ") + shortestNumberText(transaction.amount()) + QStringLiteral(" | 分类: ") +
                orNull(transaction.category()) + QStringLiteral(" | 备注: ") + orNull(transaction.description()) +
                u'\n';
        }
    }
    prompt += QStringLiteral("\n请根据以上数据，分析我的主要开销分类，指出潜在的消费陷阱，并给我3条实质性的省钱建议。");
    return prompt;
}
