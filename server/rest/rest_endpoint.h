#pragma once

#include "server/http/http_reply.h"
#include "server/rest/row_store.h"
#include "server/rest/rpc_functions.h"
#include "server/server_clock.h"

class AccessTokens;
class ChangeFeed;
class Database;
class QHttpServerRequest;
struct RowChange;

// The tables under /rest/v1, answering as PostgREST with row-level security would:
// GET selects, POST inserts, PATCH updates and DELETE deletes, always within the rows of the
// bearer token's user. Without a user token, reads find nothing and writes are refused or
// change nothing. Deleting a row also deletes the rows that reference it (an account's
// budgets, an expense's cashback records).
class RestEndpoint
{
public:
    RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock);

    // `route` is the path below /rest/v1, e.g. "/accounts" or "/rpc/adjust_account_balance".
    HttpReply handle(const QHttpServerRequest &request, const QString &route);

private:
    struct Caller
    {
        QString userId; // empty for the publishable key alone
    };
    struct ReplyShape
    {
        bool representation = false; // Prefer: return=representation
        bool singular = false;       // Accept: application/vnd.pgrst.object+json
    };

    Caller identify(const QHttpServerRequest &request) const;
    HttpReply select(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape);
    HttpReply insert(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                     const QByteArray &body);
    HttpReply update(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                     const QByteArray &body);
    HttpReply remove(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape);

    ColumnAssignments insertValues(const TableSpec &table, const QJsonObject &row, const TableQuery &query) const;
    // Deletes the matching rows and then the rows that reference them.
    QList<QJsonObject> removeWithDependents(const TableSpec &table, const QString &ownerId,
                                           const QList<ColumnFilter> &filters, QList<RowChange> &changes);
    // A reference must name an existing row of the same owner.
    void checkReferences(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values);
    // An update may send a row's own id back but never change it.
    void checkIdKept(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters,
                     const ColumnAssignments &values);
    void publish(const QList<RowChange> &changes);

    Database &m_database;
    const AccessTokens &m_tokens;
    ChangeFeed &m_feed;
    ServerClock m_clock;
    RowStore m_rows;
    RpcFunctions m_rpc;
};
