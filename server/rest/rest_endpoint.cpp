#include "server/rest/rest_endpoint.h"

#include "server/auth/access_tokens.h"
#include "server/change_feed.h"
#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/storage/database.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QByteArray SingularType = QByteArrayLiteral("application/vnd.pgrst.object+json");

QJsonDocument parseBody(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    return document;
}

QJsonObject parseObject(const QByteArray &body)
{
    const QJsonDocument document = parseBody(body);
    if (!document.isObject())
        throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), QStringLiteral("expected a JSON object"));
    return document.object();
}

RestError singularMismatch(qsizetype count)
{
    return RestError(406, QStringLiteral("PGRST116"), QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                     QStringLiteral("The result contains %1 rows").arg(count));
}

// Rows to send back: all of them as a list, or the one row as an object when asked for.
HttpReply rowsReply(int status, const QList<QJsonObject> &rows, const QList<const ColumnSpec *> &columns, bool singular)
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
                     const QList<const ColumnSpec *> &columns, bool representation, bool singular)
{
    if (representation)
        return rowsReply(representationStatus, rows, columns, singular);
    return HttpReply::empty(minimalStatus);
}

} // namespace

RestEndpoint::RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock)
    : m_database(database)
    , m_tokens(tokens)
    , m_feed(feed)
    , m_clock(clock)
    , m_rows(database)
    , m_rpc(database, feed, clock)
{
}

HttpReply RestEndpoint::handle(const QHttpServerRequest &request, const QString &route)
{
    using Method = QHttpServerRequest::Method;
    try {
        const Caller caller = identify(request);
        static const QString rpcPrefix = QStringLiteral("/rpc/");
        if (route.startsWith(rpcPrefix)) {
            if (request.method() != Method::Post)
                throw RestError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method for a function call"));
            const QString name = route.mid(rpcPrefix.size());
            const QJsonObject arguments = parseObject(request.body());
            if (caller.userId.isEmpty())
                throw RestError(401, QStringLiteral("42501"), QStringLiteral("permission denied for function %1").arg(name));
            return m_rpc.call(name, caller.userId, arguments);
        }

        const TableSpec *table = TableCatalog::find(route.mid(1));
        if (!table) {
            throw RestError(404, QStringLiteral("PGRST205"),
                            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(route.mid(1)));
        }
        const TableQuery query = TableQuery::parse(*table, request.query());
        ReplyShape shape;
        shape.singular = requestHeader(request, QByteArrayLiteral("accept")).contains(SingularType);
        shape.representation = requestHeader(request, QByteArrayLiteral("prefer")).contains("return=representation");

        switch (request.method()) {
        case Method::Get: return select(*table, query, caller, shape);
        case Method::Post: return insert(*table, query, caller, shape, request.body());
        case Method::Patch: return update(*table, query, caller, shape, request.body());
        case Method::Delete: return remove(*table, query, caller, shape);
        default: throw RestError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
        }
    } catch (const RestError &error) {
        return error.reply();
    }
}

RestEndpoint::Caller RestEndpoint::identify(const QHttpServerRequest &request) const
{
    const QString token = bearerToken(request);
    if (token.isEmpty())
        return {};
    const AccessTokens::Check checked = m_tokens.check(token);
    if (checked.status == AccessTokens::Status::Expired)
        throw RestError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    if (checked.status != AccessTokens::Status::Valid)
        throw RestError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT could not be verified"));
    if (checked.claims.role != QStringLiteral("authenticated") || checked.claims.userId.isEmpty())
        return {};
    return {checked.claims.userId};
}

HttpReply RestEndpoint::select(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape)
{
    const QList<QJsonObject> rows = caller.userId.isEmpty() ? QList<QJsonObject>() : m_rows.select(table, caller.userId, query);
    HttpReply reply = rowsReply(200, rows, query.selected, shape.singular);
    const qint64 first = query.offset.value_or(0);
    reply.headers.append({QByteArrayLiteral("Content-Range"),
                          rows.isEmpty() ? QByteArrayLiteral("*/*")
                                         : QByteArray::number(first) + '-' + QByteArray::number(first + rows.size() - 1) + "/*"});
    return reply;
}

ColumnAssignments RestEndpoint::insertValues(const TableSpec &table, const QJsonObject &row, const TableQuery &query) const
{
    ColumnAssignments values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() == TableCatalog::ownerColumn)
            continue; // the owner always comes from the token
        const ColumnSpec *column = table.column(it.key());
        if (!column)
            throw RestError::unknownBodyColumn(table.name, it.key());
        if (!query.bodyColumns.isEmpty() && !query.bodyColumns.contains(column))
            continue;
        const QVariant value = ColumnValues::fromJson(*column, it.value());
        if (value.isNull() && column->name == TableCatalog::idColumn)
            continue; // a null id asks for a new one
        if (value.isNull() && !column->nullable)
            throw RestError::notNull(table.name, column->name);
        values.append({column, value});
    }

    for (const ColumnSpec &column : table.columns) {
        if (column.name == TableCatalog::idColumn || column.name == TableCatalog::ownerColumn)
            continue;
        const bool given = std::any_of(values.cbegin(), values.cend(), [&column](const auto &pair) { return pair.first == &column; });
        if (given)
            continue;
        switch (column.fallback) {
        case ColumnDefault::Zero: values.append({&column, 0.0}); break;
        case ColumnDefault::CurrencyCny: values.append({&column, QStringLiteral("CNY")}); break;
        case ColumnDefault::None:
            if (!column.nullable)
                throw RestError::notNull(table.name, column.name);
            break;
        }
    }
    return values;
}

HttpReply RestEndpoint::insert(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                               const QByteArray &body)
{
    const QJsonDocument document = parseBody(body);
    QList<QJsonObject> given;
    if (document.isObject()) {
        given.append(document.object());
    } else {
        for (const QJsonValue &item : document.array()) {
            if (!item.isObject())
                throw RestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), QStringLiteral("every row must be a JSON object"));
            given.append(item.toObject());
        }
    }
    if (caller.userId.isEmpty())
        throw RestError::rowSecurity(table.name);
    QList<ColumnAssignments> rowsToInsert;
    for (const QJsonObject &row : given)
        rowsToInsert.append(insertValues(table, row, query));
    // Ids are handed out here only: a chosen one could take the next id of another user.
    for (const QJsonObject &row : given) {
        if (row.contains(TableCatalog::idColumn))
            throw RestError(403, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table.name));
    }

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
    return writeReply(201, 201, inserted, query.selected, shape.representation, shape.singular);
}

HttpReply RestEndpoint::update(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                               const QByteArray &body)
{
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
        return writeReply(200, 204, {}, query.selected, shape.representation, false);

    SqlTransaction transaction(m_database);
    if (values.isEmpty()) {
        const QList<QJsonObject> unchanged = m_rows.select(table, caller.userId, query);
        checkSingular(shape.singular, unchanged.size());
        return writeReply(200, 204, unchanged, query.selected, shape.representation, shape.singular);
    }
    checkReferences(table, caller.userId, values);
    checkIdKept(table, caller.userId, query.filters, values);
    const QList<RowUpdate> updates = m_rows.update(table, caller.userId, query.filters, values);
    checkSingular(shape.singular, updates.size());
    transaction.commit();

    QList<RowChange> changes;
    QList<QJsonObject> after;
    for (const RowUpdate &updated : updates) {
        changes.append({table.name, QStringLiteral("UPDATE"), updated.after, updated.before, caller.userId, {}});
        after.append(updated.after);
    }
    publish(changes);
    return writeReply(200, 204, after, query.selected, shape.representation, shape.singular);
}

HttpReply RestEndpoint::remove(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape)
{
    if (caller.userId.isEmpty())
        return writeReply(200, 204, {}, query.selected, shape.representation, false);

    SqlTransaction transaction(m_database);
    QList<RowChange> changes;
    const QList<QJsonObject> removed = removeWithDependents(table, caller.userId, query.filters, changes);
    checkSingular(shape.singular, removed.size());
    transaction.commit();

    publish(changes);
    return writeReply(200, 204, removed, query.selected, shape.representation, shape.singular);
}

QList<QJsonObject> RestEndpoint::removeWithDependents(const TableSpec &table, const QString &ownerId,
                                                     const QList<ColumnFilter> &filters, QList<RowChange> &changes)
{
    const QList<QJsonObject> removed = m_rows.remove(table, ownerId, filters);
    for (const QJsonObject &row : removed)
        changes.append({table.name, QStringLiteral("DELETE"), {}, row, ownerId, {}});

    // Rows that name a removed row go with it (budgets with their account, cashback with its
    // expense); rows that merely mention an id, like a transaction's accounts, stay.
    for (const TableSpec &dependent : TableCatalog::tables()) {
        for (const ColumnSpec &column : dependent.columns) {
            if (column.references != table.name)
                continue;
            for (const QJsonObject &row : removed) {
                const QList<ColumnFilter> naming{{&column, FilterOperator::Eq, row.value(TableCatalog::idColumn).toInteger()}};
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
        byId.filters.append({target.column(TableCatalog::idColumn), FilterOperator::Eq, value});
        byId.limit = 1;
        if (m_rows.select(target, ownerId, byId).isEmpty()) {
            throw RestError(409, QStringLiteral("23503"),
                            QStringLiteral("insert or update on table \"%1\" violates foreign key constraint \"%1_%2_fkey\"")
                                .arg(table.name, column->name),
                            QStringLiteral("Key (%1)=(%2) is not present in table \"%3\".")
                                .arg(column->name, value.toString(), target.name));
        }
    }
}

void RestEndpoint::checkIdKept(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters,
                               const ColumnAssignments &values)
{
    const ColumnSpec *idColumn = table.column(TableCatalog::idColumn);
    for (const auto &[column, value] : values) {
        if (column != idColumn)
            continue;
        TableQuery changing;
        changing.filters = filters;
        changing.filters.append({idColumn, FilterOperator::Neq, value});
        changing.limit = 1;
        if (!m_rows.select(table, ownerId, changing).isEmpty()) {
            throw RestError(403, QStringLiteral("42501"),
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
