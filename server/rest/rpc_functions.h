#pragma once

#include "server/http/http_reply.h"
#include "server/server_clock.h"

class ChangeFeed;
class Database;
class QJsonObject;

// The functions under /rest/v1/rpc/<name>: atomic adjustments, each one UPDATE … SET x = x + ?
// so that two devices moving the same number at once lose nothing.
//
//   adjust_account_balance    {"account_id": <int>, "delta": <number>}
//       adds delta to the caller's account's `balance`.
//   adjust_budget_used_amount {"account_id": <int>, "month": "yyyy-MM", "delta": <number>}
//       adds delta to `used_amount` of the caller's first budget (lowest id) of that account
//       and month.
//
// Both answer 204 with no body, whether or not a row matched (a missing row is left alone),
// and publish an UPDATE change for the row they moved. Unknown names or parameters answer
// PostgREST's 404 PGRST202.
class RpcFunctions
{
public:
    RpcFunctions(Database &database, ChangeFeed &feed, ServerClock clock);

    // Throws RestError for unknown functions and bad arguments.
    HttpReply call(const QString &name, const QString &ownerId, const QJsonObject &arguments);

private:
    Database &m_database;
    ChangeFeed &m_feed;
    ServerClock m_clock;
};
