#include "features/import/parsing/category_suggestion.h"

#include "core/ledger/transaction_types.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Rule
{
    QRegularExpression words;
    QString category;
};

// The first rule whose words appear in the source category wins.
const QList<Rule> &expenseRules()
{
    static const QList<Rule> rules{
        {QRegularExpression(QStringLiteral("餐饮|美食|外卖|餐厅|咖啡|奶茶|食品")), QStringLiteral("餐饮")},
        {QRegularExpression(QStringLiteral("交通|出行|打车|地铁|公交|加油|爱车|养车|停车|火车|机票|航空")),
         QStringLiteral("交通")},
        {QRegularExpression(QStringLiteral("住房|物业|房租|租房|酒店|住宿|水电")), QStringLiteral("住")},
        {QRegularExpression(QStringLiteral("教育|培训|学习|书")), QStringLiteral("学习")},
        {QRegularExpression(QStringLiteral("娱乐|休闲|游戏|电影|旅游|运动")), QStringLiteral("娱乐")},
        {QRegularExpression(QStringLiteral("购物|服饰|日用|百货|数码|电器|家居|美容|美妆|母婴|超市|宠物")),
         QStringLiteral("购物")},
    };
    return rules;
}

const QList<Rule> &incomeRules()
{
    static const QList<Rule> rules{
        {QRegularExpression(QStringLiteral("工资|薪")), QStringLiteral("工资")},
        {QRegularExpression(QStringLiteral("理财|收益|利息|基金")), QStringLiteral("理财收益")},
        {QRegularExpression(QStringLiteral("返利|返现|奖励")), QStringLiteral("返利")},
        {QRegularExpression(QStringLiteral("生活费")), QStringLiteral("生活费")},
    };
    return rules;
}

} // namespace

QString suggestedCategory(const QString &type, const QString &sourceCategory)
{
    if (type == TransactionTypes::transfer)
        return {};
    const QList<Rule> &rules = type == TransactionTypes::income ? incomeRules() : expenseRules();
    for (const Rule &rule : rules) {
        if (rule.words.match(sourceCategory).hasMatch())
            return rule.category;
    }
    return QStringLiteral("其他");
}
