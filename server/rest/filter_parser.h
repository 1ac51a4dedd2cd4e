#pragma once

#include "server/rest/filter_tree.h"
#include "server/rest/query_limits.h"

#include <QString>

// PostgREST's filter grammar, checked against one table:
//
//   column=[not.]op.value              eq neq gt gte lt lte like ilike isdistinct: one value
//   column=[not.]op(any|all).{a,b}     eq neq gt gte lt lte like ilike: a list
//   column=[not.]in.(a,"b,c")          a list; quotes for values with , ( ) or "
//   column=[not.]is.null|not_null
//   or=(a.eq.1,and(b.gt.2,c.is.null))  also and=(…), not.or=(…), not.and=(…)
//
// `*` in a like/ilike pattern stands for `%`. Values are converted to the column's kind here,
// so a malformed number or date-time is refused before any SQL runs. Every failure throws
// RestError: PGRST100 for what does not parse or is not served (naming the part), 42703 for an
// unknown column, 22P02/22007 for a bad value, 54001 past a limit.
class FilterParser
{
public:
    FilterParser(const TableSpec &table, const QueryLimits &limits);

    // One `column=<expression>` item of the query string.
    FilterNode parseColumnFilter(const QString &column, const QString &expression);
    // One `or=`/`and=`/`not.or=`/`not.and=` item; `key` is the part before '='.
    FilterNode parseLogicTree(const QString &key, const QString &tree);

    static bool isLogicKey(const QString &key);

private:
    class Cursor;

    FilterNode parseLogicItem(Cursor &cursor, int depth);
    FilterNode parseLogicGroup(Cursor &cursor, FilterNode::Kind kind, bool negated, int depth);
    // The part after the column: `[not.]op[(any|all)].value`. In a logic tree the value ends at
    // the next top-level ',' or ')'; at the top level it is the rest of the text.
    FilterNode parseOperation(const ColumnSpec &column, Cursor &cursor, bool inTree);

    const ColumnSpec &columnNamed(const QString &name);
    void countCondition();
    void countListValues(qsizetype count);

    const TableSpec &m_table;
    QueryLimits m_limits;
    int m_conditions = 0;
    qsizetype m_listValues = 0;
};
