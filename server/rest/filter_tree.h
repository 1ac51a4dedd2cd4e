#pragma once

#include "server/tables/table_schema.h"

#include <QList>
#include <QVariant>

enum class FilterOperator
{
    Eq,
    Neq,
    Gt,
    Gte,
    Lt,
    Lte,
    Like, // case-sensitive pattern, `%` and `_` as wildcards, `\` escapes
    ILike, // the same, ignoring the case of ASCII letters
    In, // one of `values`
    IsNull,
    IsNotNull,
    IsDistinct, // not equal, with NULL a value like any other
};

// `eq(any).{a,b}`: the operator holds for at least one (Any) or every (All) value.
enum class FilterQuantifier
{
    None,
    Any,
    All
};

// One column compared with values already converted to the column's kind.
struct FilterCondition
{
    const ColumnSpec *column = nullptr;
    FilterOperator op = FilterOperator::Eq;
    FilterQuantifier quantifier = FilterQuantifier::None;
    QVariantList values; // one for a comparison, the list for `in` and quantifiers, none for IS
};

// The filters of a request as a tree: conditions joined by AND and OR, each part possibly
// negated. Every column comes from the table's declaration and every value is bound, so no
// part of a request ever becomes SQL text.
struct FilterNode
{
    enum class Kind
    {
        Condition,
        All,
        Any
    };

    Kind kind = Kind::All;
    bool negated = false;
    FilterCondition condition; // Kind::Condition only
    QList<FilterNode> children; // Kind::All and Kind::Any

    static FilterNode of(FilterCondition condition, bool negated = false)
    {
        FilterNode node;
        node.kind = Kind::Condition;
        node.negated = negated;
        node.condition = std::move(condition);
        return node;
    }
    static FilterNode equals(const ColumnSpec *column, QVariant value)
    {
        return of({column, FilterOperator::Eq, FilterQuantifier::None, {std::move(value)}});
    }
    // Adds a condition that must hold as well.
    void require(FilterNode node)
    {
        Q_ASSERT(kind == Kind::All && !negated);
        children.append(std::move(node));
    }
    bool isEmpty() const { return kind == Kind::All && !negated && children.isEmpty(); }
};
