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
// change nothing. Deleting accounts also deletes their budgets.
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
    void publish(const QList<RowChange> &changes);

    Database &m_database;
    const AccessTokens &m_tokens;
    ChangeFeed &m_feed;
    ServerClock m_clock;
    RowStore m_rows;
    RpcFunctions m_rpc;
};
