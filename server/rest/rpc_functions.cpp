#include "server/rest/rpc_functions.h"

#include "server/change_feed.h"
#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/rest/row_store.h"
#include "server/storage/database.h"

#include <QJsonObject>

namespace {

struct RpcParameter
{
    ColumnSpec column; // name and kind of the parameter
    QString matchColumn; // the column it must equal; empty for the delta
};

struct RpcFunction
{
    QString name;
    QString table;
    QString adjustedColumn;
    QList<RpcParameter> parameters;
};

const QString Delta = QStringLiteral("delta");

const QList<RpcFunction> &functions()
{
    static const RpcParameter accountId{{QStringLiteral("account_id"), ColumnKind::BigInt}, {}};
    static const RpcParameter delta{{Delta, ColumnKind::Double}, {}};
    static const QList<RpcFunction> all = {
        {QStringLiteral("adjust_account_balance"),
         QStringLiteral("accounts"),
         QStringLiteral("balance"),
         {{accountId.column, QStringLiteral("id")}, delta}},
        {QStringLiteral("adjust_budget_used_amount"),
         QStringLiteral("budgets"),
         QStringLiteral("used_amount"),
         {{accountId.column, QStringLiteral("account_id")},
          {{QStringLiteral("month"), ColumnKind::Text}, QStringLiteral("month")},
          delta}},
    };
    return all;
}

RestError notFound(const QString &name, const QJsonObject &arguments)
{
    return RestError(404, QStringLiteral("PGRST202"),
                     QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                         .arg(name, arguments.keys().join(QStringLiteral(", "))),
                     QJsonValue::Null,
                     QStringLiteral("Perhaps you meant to call adjust_account_balance(account_id, delta) or "
                                    "adjust_budget_used_amount(account_id, delta, month)"));
}

QVariant argument(const RpcParameter &parameter, const QJsonObject &arguments)
{
    const QJsonValue value = arguments.value(parameter.column.name);
    if (value.isNull())
        throw RestError(400, QStringLiteral("22004"),
                        QStringLiteral("null value not allowed for parameter \"%1\"").arg(parameter.column.name));
    return ColumnValues::fromJson(parameter.column, value);
}

} // namespace

RpcFunctions::RpcFunctions(Database &database, ChangeFeed &feed, ServerClock clock)
    : m_database(database)
    , m_feed(feed)
    , m_clock(std::move(clock))
{}

HttpReply RpcFunctions::call(const QString &name, const QString &ownerId, const QJsonObject &arguments)
{
    const auto function = std::find_if(functions().cbegin(), functions().cend(),
                                       [&name](const RpcFunction &candidate) { return candidate.name == name; });
    if (function == functions().cend())
        throw notFound(name, arguments);
    QStringList expected;
    for (const RpcParameter &parameter : function->parameters)
        expected.append(parameter.column.name);
    expected.sort();
    if (arguments.keys() != expected) // keys() is sorted too
        throw notFound(name, arguments);

    const TableSpec &table = *TableCatalog::find(function->table);
    QVariant delta;
    TableQuery match; // the first matching row by id
    for (const RpcParameter &parameter : function->parameters) {
        const QVariant value = argument(parameter, arguments);
        if (parameter.matchColumn.isEmpty())
            delta = value;
        else
            match.filter.require(FilterNode::equals(table.column(parameter.matchColumn), value));
    }
    match.order.append({table.column(TableCatalog::idColumn)});
    match.limit = 1;

    RowStore rows(m_database);
    SqlTransaction transaction(m_database);
    const QList<QJsonObject> found = rows.select(table, ownerId, match);
    if (found.isEmpty())
        return HttpReply::empty(204);
    const RowUpdate moved = rows.increment(table, ownerId, found.first().value(TableCatalog::idColumn).toInteger(),
                                           *table.column(function->adjustedColumn), delta);
    transaction.commit();

    m_feed.publish(RowChange{table.name, QStringLiteral("UPDATE"), moved.after, moved.before, ownerId,
                             m_clock().toUTC().toString(Qt::ISODateWithMs)});
    return HttpReply::empty(204);
}
