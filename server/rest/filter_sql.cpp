#include "server/rest/filter_sql.h"

namespace FilterSql {
namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The comparison of one value, e.g. ` >= ?`, and the value to bind for it.
QString comparison(FilterOperator op, const QVariant &value, QVariantList &values)
{
    switch (op) {
    case FilterOperator::Eq:
        values.append(value);
        return QStringLiteral(" = ?");
    case FilterOperator::Neq:
        values.append(value);
        return QStringLiteral(" <> ?");
    case FilterOperator::Gt:
        values.append(value);
        return QStringLiteral(" > ?");
    case FilterOperator::Gte:
        values.append(value);
        return QStringLiteral(" >= ?");
    case FilterOperator::Lt:
        values.append(value);
        return QStringLiteral(" < ?");
    case FilterOperator::Lte:
        values.append(value);
        return QStringLiteral(" <= ?");
    case FilterOperator::Like:
        values.append(likeToGlob(value.toString()));
        return QStringLiteral(" GLOB ?");
    case FilterOperator::ILike:
        values.append(value);
        return QStringLiteral(" LIKE ? ESCAPE '\\'");
    case FilterOperator::IsDistinct:
        values.append(value);
        return QStringLiteral(" IS NOT ?");
    case FilterOperator::In:
    case FilterOperator::IsNull:
    case FilterOperator::IsNotNull:
        break;
    }
    Q_UNREACHABLE();
    return {};
}

QString conditionText(const FilterCondition &condition, QVariantList &values)
{
    const QString column = quoted(condition.column->name);
    switch (condition.op) {
    case FilterOperator::IsNull:
        return column + QStringLiteral(" IS NULL");
    case FilterOperator::IsNotNull:
        return column + QStringLiteral(" IS NOT NULL");
    case FilterOperator::In: {
        QStringList placeholders;
        for (const QVariant &value : condition.values) {
            placeholders.append(QStringLiteral("?"));
            values.append(value);
        }
        return column + QStringLiteral(" IN (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        break;
    }
    if (condition.quantifier == FilterQuantifier::None)
        return column + comparison(condition.op, condition.values.value(0), values);

    // PostgreSQL's `= ANY('{}')` is false and `= ALL('{}')` true.
    const bool any = condition.quantifier == FilterQuantifier::Any;
    if (condition.values.isEmpty())
        return any ? QStringLiteral("0") : QStringLiteral("1");
    QStringList parts;
    for (const QVariant &value : condition.values)
        parts.append(column + comparison(condition.op, value, values));
    return QLatin1Char('(') + parts.join(any ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString nodeText(const FilterNode &node, QVariantList &values)
{
    QString text;
    if (node.kind == FilterNode::Kind::Condition) {
        text = conditionText(node.condition, values);
    } else if (node.children.isEmpty()) {
        text = node.kind == FilterNode::Kind::All ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        QStringList parts;
        for (const FilterNode &child : node.children)
            parts.append(nodeText(child, values));
        text = QLatin1Char('(') +
            parts.join(node.kind == FilterNode::Kind::All ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
            QLatin1Char(')');
    }
    return node.negated ? QStringLiteral("NOT (") + text + QLatin1Char(')') : text;
}

} // namespace

void appendConditions(const FilterNode &filter, QString &sql, QVariantList &values)
{
    if (filter.kind == FilterNode::Kind::All && !filter.negated) {
        for (const FilterNode &child : filter.children)
            sql += QStringLiteral(" AND ") + nodeText(child, values);
        return;
    }
    sql += QStringLiteral(" AND ") + nodeText(filter, values);
}

QString condition(const FilterNode &filter, QVariantList &values)
{
    return nodeText(filter, values);
}

QString likeToGlob(const QString &pattern)
{
    QString glob;
    glob.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        bool literal = false;
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            c = pattern.at(++i);
            literal = true;
        }
        if (!literal && c == QLatin1Char('%'))
            glob += QLatin1Char('*');
        else if (!literal && c == QLatin1Char('_'))
            glob += QLatin1Char('?');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            glob += QLatin1Char('[') + c + QLatin1Char(']'); // GLOB's own wildcards, taken literally
        else
            glob += c;
    }
    return glob;
}

} // namespace FilterSql
