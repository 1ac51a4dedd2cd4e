#pragma once

#include "server/http/http_reply.h"
#include "server/rest/preferences.h"
#include "server/rest/query_limits.h"
#include "server/rest/row_store.h"
#include "server/rest/rpc_functions.h"
#include "server/server_clock.h"

class AccessTokens;
class ChangeFeed;
class Database;
struct IncomingRequest;
struct RowChange;

// The tables under /rest/v1, answering as PostgREST with row-level security would:
// GET and HEAD select, POST inserts (or upserts), PATCH updates and DELETE deletes, always
// within the rows of the bearer token's user. Without a user token, reads find nothing and
// writes are refused or change nothing. Deleting a row also deletes the rows that reference it
// (an account's budgets, an expense's cashback records).
class RestEndpoint
{
public:
    RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock,
                 QueryLimits limits = {});

    // `route` is the path below /rest/v1, e.g. "/accounts" or "/rpc/adjust_account_balance".
    HttpReply handle(const IncomingRequest &request, const QString &route);

private:
    struct Caller
    {
        QString userId; // empty for the publishable key alone
    };
    struct ReplyShape
    {
        Preferences prefer;
        bool singular = false; // Accept: application/vnd.pgrst.object+json
        bool head = false; // HEAD: the headers of a GET without its body
    };

    Caller identify(const IncomingRequest &request) const;
    HttpReply select(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape);
    HttpReply insert(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                     const QByteArray &body);
    HttpReply update(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape,
                     const QByteArray &body);
    HttpReply remove(const TableSpec &table, const TableQuery &query, const Caller &caller, const ReplyShape &shape);

    // The values one row of an insert stores, defaults included.
    ColumnAssignments insertValues(const TableSpec &table, const QJsonObject &row, const TableQuery &query,
                                   const QStringList &keys, bool missingDefault) const;
    // Deletes the matching rows and then the rows that reference them.
    QList<QJsonObject> removeWithDependents(const TableSpec &table, const QString &ownerId, const FilterNode &filter,
                                            QList<RowChange> &changes);
    // A reference must name an existing row of the same owner.
    void checkReferences(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values);
    // An update may send a row's own id back but never change it.
    void checkIdKept(const TableSpec &table, const QString &ownerId, const FilterNode &filter,
                     const ColumnAssignments &values);
    void publish(const QList<RowChange> &changes);

    Database &m_database;
    const AccessTokens &m_tokens;
    ChangeFeed &m_feed;
    ServerClock m_clock;
    QueryLimits m_limits;
    RowStore m_rows;
    RpcFunctions m_rpc;
};
