#include "features/import/parsing/category_suggestion.h"

#include "core/ledger/transaction_types.h"

#include <QList>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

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
        {QRegularExpression(u"餐饮|美食|外卖|餐厅|咖啡|奶茶|食品"_s), u"餐饮"_s},
        {QRegularExpression(u"交通|出行|打车|地铁|公交|加油|爱车|养车|停车|火车|机票|航空"_s), u"交通"_s},
        {QRegularExpression(u"住房|物业|房租|租房|酒店|住宿|水电"_s), u"住"_s},
        {QRegularExpression(u"教育|培训|学习|书"_s), u"学习"_s},
        {QRegularExpression(u"娱乐|休闲|游戏|电影|旅游|运动"_s), u"娱乐"_s},
        {QRegularExpression(u"购物|服饰|日用|百货|数码|电器|家居|美容|美妆|母婴|超市|宠物"_s), u"购物"_s},
    };
    return rules;
}

const QList<Rule> &incomeRules()
{
    static const QList<Rule> rules{
        {QRegularExpression(u"工资|薪"_s), u"工资"_s},
        {QRegularExpression(u"理财|收益|利息|基金"_s), u"理财收益"_s},
        {QRegularExpression(u"返利|返现|奖励"_s), u"返利"_s},
        {QRegularExpression(u"生活费"_s), u"生活费"_s},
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
    return u"其他"_s;
}
