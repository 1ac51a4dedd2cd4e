#include "server/rest/rest_endpoint.h"

#include <QJsonObject>

RestEndpoint::RestEndpoint(Database &database, const AccessTokens &tokens, ChangeFeed &feed, ServerClock clock)
    : m_database(database)
    , m_tokens(tokens)
    , m_feed(feed)
    , m_clock(std::move(clock))
{
}

HttpReply RestEndpoint::handle(const QHttpServerRequest &, const QString &route)
{
    return HttpReply::json(404, QJsonObject{{QStringLiteral("code"), QStringLiteral("PGRST205")},
                                            {QStringLiteral("message"), QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(route.mid(1))}});
}
