#pragma once

#include "server/http/http_reply.h"
#include "server/server_clock.h"

class AccessTokens;
class ChangeFeed;
class Database;
class QHttpServerRequest;

// The tables under /rest/v1, answering as PostgREST does.
class RestEndpoint
{
public:
    RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock);

    // `route` is the path below /rest/v1, e.g. "/accounts" or "/rpc/adjust_account_balance".
    HttpReply handle(const QHttpServerRequest &request, const QString &route);

private:
    Database &m_database;
    const AccessTokens &m_tokens;
    ChangeFeed &m_feed;
    ServerClock m_clock;
};
