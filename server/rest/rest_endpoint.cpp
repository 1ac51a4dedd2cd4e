#include "server/rest/rest_endpoint.h"

#include "server/auth/access_tokens.h"
#include "server/auth/user_store.h"
#include "server/change_feed.h"
#include "server/http/incoming_request.h"
#include "server/http/json_body.h"
#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/rest/result_range.h"
#include "server/rest/row_json.h"
#include "server/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QByteArray SingularType = QByteArrayLiteral("application/vnd.pgrst.object+json");
const QByteArray ContentRange = QByteArrayLiteral("Content-Range");

QJsonDocument parseBody(const QByteArray &body)
{
    auto parsed = JsonBody::parse(body);
    if (const QString *problem = std::get_if<QString>(&parsed))
        throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), *problem);
    return std::get<QJsonDocument>(std::move(parsed));
}

QJsonObject parseObject(const QByteArray &body)
{
    const QJsonDocument document = parseBody(body);
    if (!document.isObject())
        throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                        QStringLiteral("expected a JSON object"));
    return document.object();
}

RestError singularMismatch(qsizetype count)
{
    return RestError(406, QStringLiteral("PGRST116"),
                     QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                     QStringLiteral("The result contains %1 rows").arg(count));
}

RestError idNotInsertable(const TableSpec &table)
{
    // Ids are handed out here only: a chosen one could take the next id of another user.
    return RestError(403, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table.name));
}

// Rows to send back: all of them as a list, or the one row as an object when asked for.
HttpReply rowsReply(int status, const QList<QJsonObject> &rows, const QList<SelectedColumn> &columns, bool singular)
{
    if (singular) {
        if (rows.size() != 1)
            throw singularMismatch(rows.size());
        HttpReply reply = HttpReply::json(status, projectRow(rows.first(), columns));
        reply.contentType = SingularType + QByteArrayLiteral("; charset=utf-8");
        return reply;
    }
    QJsonArray list;
    for (const QJsonObject &row : rows)
        list.append(projectRow(row, columns));
    return HttpReply::json(status, list);
}

// A write that asked for exactly one row is undone when it touched another number of rows.
void checkSingular(bool singular, qsizetype count)
{
    if (singular && count != 1)
        throw singularMismatch(count);
}

HttpReply writeReply(int representationStatus, int minimalStatus, const QList<QJsonObject> &rows,
                     const QList<SelectedColumn> &columns, bool representation, bool singular)
{
    if (representation)
        return rowsReply(representationStatus, rows, columns, singular);
    return HttpReply::empty(minimalStatus);
}

// An update or delete changes every matching row; a limit would not narrow it as the client meant.
void refuseRange(const TableQuery &query)
{
    if (query.limit || query.offset) {
        throw RestError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("limit and offset are not supported on updates and deletes"), QJsonValue::Null,
                        QStringLiteral("Narrow the change with filters, such as id=eq.<id>."));
    }
}

// The unique keys the tables declare: the id, and the id with the owner.
bool isUniqueKey(const QList<const ColumnSpec *> &columns)
{
    QStringList names;
    for (const ColumnSpec *column : columns)
        names.append(column->name);
    names.sort();
    return names == QStringList{TableCatalog::idColumn} ||
        names == QStringList{TableCatalog::idColumn, TableCatalog::ownerColumn};
}

} // namespace

RestEndpoint::RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock,
                           QueryLimits limits)
    : m_database(database)
    , m_tokens(tokens)
    , m_feed(feed)
    , m_clock(clock)
    , m_limits(limits)
    , m_rows(database)
    , m_rpc(database, feed, clock)
{}

HttpReply RestEndpoint::handle(const IncomingRequest &request, const QString &route)
{
    try {
        const Caller caller = identify(request);
        static const QString rpcPrefix = QStringLiteral("/rpc/");
        if (route.startsWith(rpcPrefix)) {
            if (request.method != "POST")
                throw RestError(405, QStringLiteral("PGRST117"),
                                QStringLiteral("Unsupported HTTP method for a function call"));
            const QString name = route.mid(rpcPrefix.size());
            const QJsonObject arguments = parseObject(request.body);
            if (caller.userId.isEmpty())
                throw RestError(401, QStringLiteral("42501"),
                                QStringLiteral("permission denied for function %1").arg(name));
            return m_rpc.call(name, caller.userId, arguments);
        }

        const TableSpec *table = TableCatalog::find(route.mid(1));
        if (!table) {
            throw RestError(
                404, QStringLiteral("PGRST205"),
                QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(route.mid(1)));
        }
        const TableQuery query = TableQuery::parse(*table, request.query, m_limits);
        ReplyShape shape;
        shape.singular = request.header("accept").contains(SingularType);
        shape.prefer = Preferences::fromHeaders(request.headerValues("prefer"));
        shape.head = request.method == "HEAD";

        if (request.method == "GET" || shape.head)
            return select(*table, query, caller, shape);
        if (request.method == "POST")
            return insert(*table, query, caller, shape, request.body);
        if (request.method == "PATCH")
            return update(*table, query, caller, shape, request.body);
        if (request.method == "DELETE")
            return remove(*table, query, caller, shape);
        throw RestError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
    } catch (const RestError &error) {
        return error.reply();
    }
}

RestEndpoint::Caller RestEndpoint::identify(const IncomingRequest &request) const
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return {};
    const AccessTokens::Check checked = m_tokens.check(token);
    if (checked.status == AccessTokens::Status::Expired)
        throw RestError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    if (checked.status != AccessTokens::Status::Valid)
        throw RestError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT could not be verified"));
    if (checked.claims.role != QStringLiteral("authenticated") || checked.claims.userId.isEmpty())
        return {};
    // A token outlives its user when the database it was issued by has been replaced (damaged
    // and moved aside, restored from a backup). Answering it as that user would show an empty
    // ledger; refuse it like a bad token, so that the client signs in again.
    if (!UserStore(m_database).findById(checked.claims.userId))
        throw RestError(401, QStringLiteral("PGRST301"),
                        QStringLiteral("JWT could not be verified: its user does not exist"));
    return {checked.claims.userId};
}

HttpReply RestEndpoint::select(const TableSpec &table, const TableQuery &query, const Caller &caller,
                               const ReplyShape &shape)
{
    const bool owner = !caller.userId.isEmpty();
    const QList<QVariantList> rows = owner ? m_rows.selectValues(table, caller.userId, query) : QList<QVariantList>();
    std::optional<qint64> total;
    if (shape.prefer.count)
        total = owner ? m_rows.count(table, caller.userId, query.filter) : 0;

    const qint64 offset = query.offset.value_or(0);
    const ResultRange range = ResultRange::of(offset, rows.size(), total);
    if (range.status == 416 && !shape.singular) {
        HttpReply reply =
            RestError(
                416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(*total))
                .reply();
        reply.headers.append({ContentRange, range.contentRange});
        return reply;
    }
    HttpReply reply;
    if (shape.singular) {
        reply = rowsReply(range.status, wholeRowsToJson(table, rows), query.selected, true);
        reply.status = 200;
    } else {
        // A list goes from SQLite's values straight to JSON text: one object per row would
        // cost more than the query itself.
        reply.status = range.status;
        reply.body = RowJson::array(table, rows, query.selected);
    }
    reply.headers.append({ContentRange, range.contentRange});
    if (shape.head)
        reply.body.clear();
    return reply;
}

ColumnAssignments RestEndpoint::insertValues(const TableSpec &table, const QJsonObject &row, const TableQuery &query,
                                             const QStringList &keys, bool missingDefault) const
{
    // With `columns=` the listed columns are written and a row that lacks one stores NULL there,
    // unless `missing=default` asks for the column's default; without it, the row's own keys.
    QList<const ColumnSpec *> written = query.bodyColumns;
    if (written.isEmpty()) {
        for (const QString &key : keys) {
            const ColumnSpec *column = table.column(key);
            if (!column)
                throw RestError::unknownBodyColumn(table.name, key);
            written.append(column);
        }
    }

    ColumnAssignments values;
    for (const ColumnSpec *column : written) {
        if (column->name == TableCatalog::ownerColumn)
            continue; // the owner always comes from the token
        const QJsonValue given = row.value(column->name);
        if (given.isUndefined() && missingDefault)
            continue;
        const QVariant value = ColumnValues::fromJson(*column, given);
        if (value.isNull() && !column->nullable)
            throw RestError::notNull(table.name, column->name);
        values.append({column, value});
    }

    for (const ColumnSpec &column : table.columns) {
        if (column.name == TableCatalog::idColumn || column.name == TableCatalog::ownerColumn)
            continue;
        const bool given =
            std::any_of(values.cbegin(), values.cend(), [&column](const auto &pair) { return pair.first == &column; });
        if (given)
            continue;
        switch (column.fallback) {
        case ColumnDefault::Zero:
            values.append({&column, 0.0});
            break;
        case ColumnDefault::CurrencyCny:
            values.append({&column, QStringLiteral("CNY")});
            break;
        case ColumnDefault::None:
            if (!column.nullable)
                throw RestError::notNull(table.name, column.name);
            break;
        }
    }
    return values;
}

HttpReply RestEndpoint::insert(const TableSpec &table, const TableQuery &query, const Caller &caller,
                               const ReplyShape &shape, const QByteArray &body)
{
    const QJsonDocument document = parseBody(body);
    QList<QJsonObject> given;
    if (document.isObject()) {
        given.append(document.object());
    } else {
        for (const QJsonValue &item : document.array()) {
            if (!item.isObject())
                throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                                QStringLiteral("every row must be a JSON object"));
            given.append(item.toObject());
        }
    }
    // Without `columns=`, every row of a list must name the same columns.
    const QStringList keys = given.isEmpty() ? QStringList() : given.first().keys();
    if (query.bodyColumns.isEmpty()) {
        for (const QJsonObject &row : given) {
            if (row.keys() != keys)
                throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
        }
    }
    if (caller.userId.isEmpty())
        throw RestError::rowSecurity(table.name);

    // An upsert resolves conflicts on a unique key the table declares (the primary key unless
    // `on_conflict=` names another). Ids are never chosen by a client, so naming one in a row
    // is refused like any insert that names it, and an upsert stores new rows only.
    if (shape.prefer.resolution != Preferences::Resolution::None && !query.onConflict.isEmpty() &&
        !isUniqueKey(query.onConflict)) {
        throw RestError(400, QStringLiteral("42P10"),
                        QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT columns"));
    }
    const ColumnSpec *idColumn = table.column(TableCatalog::idColumn);
    if (query.bodyColumns.contains(idColumn) || (query.bodyColumns.isEmpty() && keys.contains(TableCatalog::idColumn)))
        throw idNotInsertable(table);

    QList<ColumnAssignments> rowsToInsert;
    for (const QJsonObject &row : given)
        rowsToInsert.append(insertValues(table, row, query, keys, shape.prefer.missingDefault));

    SqlTransaction transaction(m_database);
    QList<QJsonObject> inserted;
    for (const ColumnAssignments &values : rowsToInsert) {
        checkReferences(table, caller.userId, values);
        inserted.append(m_rows.insert(table, caller.userId, values));
    }
    checkSingular(shape.singular, inserted.size());
    transaction.commit();

    QList<RowChange> changes;
    for (const QJsonObject &row : inserted)
        changes.append({table.name, QStringLiteral("INSERT"), row, {}, caller.userId, {}});
    publish(changes);
    HttpReply reply = writeReply(201, 201, inserted, query.selected, shape.prefer.representation, shape.singular);
    reply.headers.append({ContentRange, ResultRange::ofInsert(inserted.size(), shape.prefer.count)});
    return reply;
}

HttpReply RestEndpoint::update(const TableSpec &table, const TableQuery &query, const Caller &caller,
                               const ReplyShape &shape, const QByteArray &body)
{
    refuseRange(query);
    const QJsonObject row = parseObject(body);
    ColumnAssignments values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() == TableCatalog::ownerColumn)
            continue; // rows never change owner
        const ColumnSpec *column = table.column(it.key());
        if (!column)
            throw RestError::unknownBodyColumn(table.name, it.key());
        const QVariant value = ColumnValues::fromJson(*column, it.value());
        if (value.isNull() && !column->nullable)
            throw RestError::notNull(table.name, column->name);
        values.append({column, value});
    }
    if (caller.userId.isEmpty())
        return writeReply(200, 204, {}, query.selected, shape.prefer.representation, false);

    SqlTransaction transaction(m_database);
    QList<QJsonObject> after;
    QList<RowChange> changes;
    if (values.isEmpty()) {
        TableQuery matching;
        matching.filter = query.filter;
        after = m_rows.select(table, caller.userId, matching);
    } else {
        checkReferences(table, caller.userId, values);
        checkIdKept(table, caller.userId, query.filter, values);
        for (const RowUpdate &updated : m_rows.update(table, caller.userId, query.filter, values)) {
            changes.append({table.name, QStringLiteral("UPDATE"), updated.after, updated.before, caller.userId, {}});
            after.append(updated.after);
        }
    }
    checkSingular(shape.singular, after.size());
    transaction.commit();

    publish(changes);
    HttpReply reply = writeReply(200, 204, after, query.selected, shape.prefer.representation, shape.singular);
    reply.headers.append({ContentRange, ResultRange::ofChange(after.size(), shape.prefer.count)});
    return reply;
}

HttpReply RestEndpoint::remove(const TableSpec &table, const TableQuery &query, const Caller &caller,
                               const ReplyShape &shape)
{
    refuseRange(query);
    if (caller.userId.isEmpty())
        return writeReply(200, 204, {}, query.selected, shape.prefer.representation, false);

    SqlTransaction transaction(m_database);
    QList<RowChange> changes;
    const QList<QJsonObject> removed = removeWithDependents(table, caller.userId, query.filter, changes);
    checkSingular(shape.singular, removed.size());
    transaction.commit();

    publish(changes);
    HttpReply reply = writeReply(200, 204, removed, query.selected, shape.prefer.representation, shape.singular);
    reply.headers.append({ContentRange, ResultRange::ofChange(removed.size(), shape.prefer.count)});
    return reply;
}

QList<QJsonObject> RestEndpoint::removeWithDependents(const TableSpec &table, const QString &ownerId,
                                                      const FilterNode &filter, QList<RowChange> &changes)
{
    const QList<QJsonObject> removed = m_rows.remove(table, ownerId, filter);
    for (const QJsonObject &row : removed)
        changes.append({table.name, QStringLiteral("DELETE"), {}, row, ownerId, {}});

    // Rows that name a removed row go with it (budgets with their account, cashback with its
    // expense); rows that merely mention an id, like a transaction's accounts, stay.
    for (const TableSpec &dependent : TableCatalog::tables()) {
        for (const ColumnSpec &column : dependent.columns) {
            if (column.references != table.name)
                continue;
            for (const QJsonObject &row : removed) {
                FilterNode naming;
                naming.require(FilterNode::equals(&column, row.value(TableCatalog::idColumn).toInteger()));
                removeWithDependents(dependent, ownerId, naming, changes);
            }
        }
    }
    return removed;
}

void RestEndpoint::checkReferences(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values)
{
    for (const auto &[column, value] : values) {
        if (column->references.isEmpty() || value.isNull())
            continue;
        const TableSpec &target = *TableCatalog::find(column->references);
        TableQuery byId;
        byId.filter.require(FilterNode::equals(target.column(TableCatalog::idColumn), value));
        byId.limit = 1;
        if (m_rows.select(target, ownerId, byId).isEmpty()) {
            throw RestError(
                409, QStringLiteral("23503"),
                QStringLiteral("insert or update on table \"%1\" violates foreign key constraint \"%1_%2_fkey\"")
                    .arg(table.name, column->name),
                QStringLiteral("Key (%1)=(%2) is not present in table \"%3\".")
                    .arg(column->name, value.toString(), target.name));
        }
    }
}

void RestEndpoint::checkIdKept(const TableSpec &table, const QString &ownerId, const FilterNode &filter,
                               const ColumnAssignments &values)
{
    const ColumnSpec *idColumn = table.column(TableCatalog::idColumn);
    for (const auto &[column, value] : values) {
        if (column != idColumn)
            continue;
        TableQuery changing;
        changing.filter.require(filter);
        changing.filter.require(FilterNode::of({idColumn, FilterOperator::Neq, FilterQuantifier::None, {value}}));
        changing.limit = 1;
        if (!m_rows.select(table, ownerId, changing).isEmpty()) {
            throw RestError(
                403, QStringLiteral("42501"),
                QStringLiteral("A row's id is assigned by the backend and cannot be changed (%1).").arg(table.name));
        }
    }
}

void RestEndpoint::publish(const QList<RowChange> &changes)
{
    const QString committedAt = m_clock().toUTC().toString(Qt::ISODateWithMs);
    for (RowChange change : changes) {
        change.commitTimestamp = committedAt;
        m_feed.publish(change);
    }
}
