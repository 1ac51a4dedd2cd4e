#include "server/rest/filter_parser.h"

#include "server/rest/column_values.h"
#include "server/rest/query_names.h"
#include "server/rest/rest_error.h"

#include <array>
#include <utility>

namespace {

struct OperatorName
{
    QLatin1String name;
    FilterOperator op;
};

constexpr std::array<OperatorName, 9> ValueOperators{{
    {QLatin1String("eq"), FilterOperator::Eq},
    {QLatin1String("neq"), FilterOperator::Neq},
    {QLatin1String("gt"), FilterOperator::Gt},
    {QLatin1String("gte"), FilterOperator::Gte},
    {QLatin1String("lt"), FilterOperator::Lt},
    {QLatin1String("lte"), FilterOperator::Lte},
    {QLatin1String("like"), FilterOperator::Like},
    {QLatin1String("ilike"), FilterOperator::ILike},
    {QLatin1String("isdistinct"), FilterOperator::IsDistinct},
}};

// PostgREST operators for types these tables do not have (arrays, ranges, full-text search)
// and for regular expressions, which SQLite cannot evaluate.
const QStringList UnservedOperators = {
    QStringLiteral("match"), QStringLiteral("imatch"), QStringLiteral("cs"),  QStringLiteral("cd"),
    QStringLiteral("ov"),    QStringLiteral("sl"),     QStringLiteral("sr"),  QStringLiteral("nxl"),
    QStringLiteral("nxr"),   QStringLiteral("adj"),    QStringLiteral("fts"), QStringLiteral("plfts"),
    QStringLiteral("phfts"), QStringLiteral("wfts"),
};

bool isPattern(FilterOperator op)
{
    return op == FilterOperator::Like || op == FilterOperator::ILike;
}

QString operatorSymbol(FilterOperator op)
{
    return op == FilterOperator::Like ? QStringLiteral("~~") : QStringLiteral("~~*");
}

} // namespace

// Reads a filter text left to right. Every failure names the whole text it came from.
class FilterParser::Cursor
{
public:
    Cursor(QString text, QString what)
        : m_text(std::move(text))
        , m_what(std::move(what))
    {}

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_at); }
    bool startsWith(QLatin1String prefix) const { return QStringView(m_text).mid(m_at).startsWith(prefix); }
    void skip(qsizetype count) { m_at += count; }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_at;
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    void expect(QChar c, const QString &context)
    {
        if (!take(c))
            throw fail(QStringLiteral("expected \"%1\" %2 at position %3").arg(c).arg(context).arg(m_at + 1));
    }
    // Characters up to (not including) the first of `stops`, or the rest.
    QString until(QLatin1String stops)
    {
        const qsizetype start = m_at;
        while (!atEnd() && !stops.contains(peek()))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }
    QString rest()
    {
        const QString text = m_text.mid(m_at);
        m_at = m_text.size();
        return text;
    }
    // A double-quoted text with backslash escapes; the opening quote is next.
    QString quoted()
    {
        expect(QLatin1Char('"'), QStringLiteral("to open a quoted value"));
        QString value;
        while (!atEnd() && peek() != QLatin1Char('"')) {
            if (peek() == QLatin1Char('\\') && m_at + 1 < m_text.size())
                ++m_at;
            value += m_text.at(m_at++);
        }
        expect(QLatin1Char('"'), QStringLiteral("to close a quoted value"));
        return value;
    }

    RestError fail(const QString &details) const { return RestError::parse(m_what, m_text, details); }

private:
    QString m_text;
    QString m_what; // "filter", "logic tree"
    qsizetype m_at = 0;
};

FilterParser::FilterParser(const TableSpec &table, const QueryLimits &limits)
    : m_table(table)
    , m_limits(limits)
{}

bool FilterParser::isLogicKey(const QString &key)
{
    return key == QLatin1String("or") || key == QLatin1String("and") || key == QLatin1String("not.or") ||
        key == QLatin1String("not.and");
}

const ColumnSpec &FilterParser::columnNamed(const QString &name)
{
    const ColumnSpec *column = m_table.column(name);
    if (!column)
        throw RestError::unknownColumn(m_table.name, name);
    return *column;
}

void FilterParser::countCondition()
{
    if (++m_conditions > m_limits.maxConditions)
        throw RestError::tooComplex(QStringLiteral("filter conditions"), m_limits.maxConditions);
}

void FilterParser::countListValues(qsizetype count)
{
    m_listValues += count;
    if (m_listValues > m_limits.maxListValues)
        throw RestError::tooComplex(QStringLiteral("values in filter lists"), m_limits.maxListValues);
}

FilterNode FilterParser::parseColumnFilter(const QString &column, const QString &expression)
{
    const QString name = QueryNames::plainColumn(column, QStringLiteral("filter"));
    const ColumnSpec &described = columnNamed(name);
    Cursor cursor(expression, QStringLiteral("filter"));
    return parseOperation(described, cursor, false);
}

FilterNode FilterParser::parseLogicTree(const QString &key, const QString &tree)
{
    Cursor cursor(tree, QStringLiteral("logic tree"));
    const bool negated = key.startsWith(QLatin1String("not."));
    const FilterNode::Kind kind = key.endsWith(QLatin1String("or")) ? FilterNode::Kind::Any : FilterNode::Kind::All;
    FilterNode node = parseLogicGroup(cursor, kind, negated, 1);
    if (!cursor.atEnd())
        throw cursor.fail(QStringLiteral("unexpected text after the closing parenthesis"));
    return node;
}

FilterNode FilterParser::parseLogicGroup(Cursor &cursor, FilterNode::Kind kind, bool negated, int depth)
{
    if (depth > m_limits.maxNesting)
        throw RestError::tooComplex(QStringLiteral("levels of nested and()/or()"), m_limits.maxNesting);
    FilterNode group;
    group.kind = kind;
    group.negated = negated;
    cursor.expect(QLatin1Char('('), QStringLiteral("to open the list of conditions"));
    do {
        cursor.skipSpaces();
        group.children.append(parseLogicItem(cursor, depth));
        cursor.skipSpaces();
    } while (cursor.take(QLatin1Char(',')));
    cursor.expect(QLatin1Char(')'), QStringLiteral("after a condition"));
    return group;
}

FilterNode FilterParser::parseLogicItem(Cursor &cursor, int depth)
{
    bool negated = false;
    if (cursor.startsWith(QLatin1String("not.and(")) || cursor.startsWith(QLatin1String("not.or("))) {
        negated = true;
        cursor.skip(4);
    }
    if (cursor.startsWith(QLatin1String("and("))) {
        cursor.skip(3);
        return parseLogicGroup(cursor, FilterNode::Kind::All, negated, depth + 1);
    }
    if (cursor.startsWith(QLatin1String("or("))) {
        cursor.skip(2);
        return parseLogicGroup(cursor, FilterNode::Kind::Any, negated, depth + 1);
    }

    QString field;
    if (cursor.peek() == QLatin1Char('"'))
        field = QLatin1Char('"') + cursor.quoted() + QLatin1Char('"');
    else
        field = cursor.until(QLatin1String(".,()"));
    if (!cursor.take(QLatin1Char('.')))
        throw cursor.fail(
            QStringLiteral("expected a condition of the form column.operator.value, got \"%1\"").arg(field));
    const QString name = QueryNames::plainColumn(field, QStringLiteral("logic tree"));
    return parseOperation(columnNamed(name), cursor, true);
}

FilterNode FilterParser::parseOperation(const ColumnSpec &column, Cursor &cursor, bool inTree)
{
    countCondition();
    bool negated = false;
    if (cursor.startsWith(QLatin1String("not."))) {
        negated = true;
        cursor.skip(4);
    }
    const QString word = cursor.until(QLatin1String(".(,)"));
    FilterQuantifier quantifier = FilterQuantifier::None;
    if (cursor.take(QLatin1Char('('))) {
        const QString modifier = cursor.until(QLatin1String(")"));
        cursor.expect(QLatin1Char(')'), QStringLiteral("after the any/all modifier"));
        if (modifier == QLatin1String("any"))
            quantifier = FilterQuantifier::Any;
        else if (modifier == QLatin1String("all"))
            quantifier = FilterQuantifier::All;
        else
            throw cursor.fail(QStringLiteral("unknown modifier \"(%1)\"; use (any) or (all)").arg(modifier));
    }
    if (!cursor.take(QLatin1Char('.'))) {
        throw cursor.fail(word.isEmpty()
                              ? QStringLiteral("expected an operator and a value, as in eq.1")
                              : QStringLiteral("expected \".\" and a value after the operator \"%1\"").arg(word));
    }

    FilterCondition condition{&column, FilterOperator::Eq, quantifier, {}};
    const auto convert = [&](const QString &text) -> QVariant {
        if (!isPattern(condition.op))
            return ColumnValues::fromText(column, text);
        if (column.kind != ColumnKind::Text)
            throw RestError::undefinedOperator(postgresTypeName(column.kind), operatorSymbol(condition.op));
        return ColumnValues::likePattern(text);
    };
    const auto list = [&](QChar open, QChar close) {
        cursor.expect(open, QStringLiteral("to open the list"));
        const QLatin1String stops = close == QLatin1Char(')') ? QLatin1String(",)") : QLatin1String(",}");
        QVariantList values;
        if (!cursor.take(close)) {
            do {
                const QString text = cursor.peek() == QLatin1Char('"') ? cursor.quoted() : cursor.until(stops);
                values.append(convert(text));
            } while (cursor.take(QLatin1Char(',')));
            cursor.expect(close, QStringLiteral("to close the list"));
        }
        countListValues(values.size());
        return values;
    };
    const auto single = [&] {
        if (!inTree)
            return cursor.rest();
        if (cursor.peek() == QLatin1Char('"'))
            return cursor.quoted();
        return cursor.until(QLatin1String(",)"));
    };

    if (word == QLatin1String("in")) {
        if (quantifier != FilterQuantifier::None)
            throw cursor.fail(QStringLiteral("in takes no (any)/(all) modifier"));
        condition.op = FilterOperator::In;
        condition.values = list(QLatin1Char('('), QLatin1Char(')'));
    } else if (word == QLatin1String("is")) {
        const QString value = single().toLower();
        if (quantifier != FilterQuantifier::None)
            throw cursor.fail(QStringLiteral("is takes no (any)/(all) modifier"));
        if (value == QLatin1String("null")) {
            condition.op = FilterOperator::IsNull;
        } else if (value == QLatin1String("not_null")) {
            condition.op = FilterOperator::IsNotNull;
        } else if (value == QLatin1String("true") || value == QLatin1String("false") ||
                   value == QLatin1String("unknown")) {
            throw RestError(400, QStringLiteral("42804"),
                            QStringLiteral("argument of IS %1 must be type boolean, not type %2")
                                .arg(value.toUpper(), postgresTypeName(column.kind)));
        } else {
            throw cursor.fail(QStringLiteral("is takes null, not_null, true, false or unknown, not \"%1\"").arg(value));
        }
    } else {
        const auto known = std::find_if(ValueOperators.cbegin(), ValueOperators.cend(),
                                        [&word](const OperatorName &candidate) { return word == candidate.name; });
        if (known == ValueOperators.cend()) {
            if (UnservedOperators.contains(word))
                throw cursor.fail(QStringLiteral("the operator \"%1\" is not supported by this server").arg(word));
            throw cursor.fail(QStringLiteral("unknown operator \"%1\"").arg(word));
        }
        condition.op = known->op;
        if (quantifier != FilterQuantifier::None && condition.op == FilterOperator::IsDistinct)
            throw cursor.fail(QStringLiteral("isdistinct takes no (any)/(all) modifier"));
        if (quantifier != FilterQuantifier::None)
            condition.values = list(QLatin1Char('{'), QLatin1Char('}'));
        else
            condition.values = {convert(single())};
    }
    if (!inTree && !cursor.atEnd())
        throw cursor.fail(QStringLiteral("unexpected text after the value list"));
    return FilterNode::of(std::move(condition), negated);
}
