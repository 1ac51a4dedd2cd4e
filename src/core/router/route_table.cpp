#include "core/router/route_table.h"

std::optional<RouteDefinition> RouteTable::find(const QString &path) const
{
    for (const RouteDefinition &route : m_routes) {
        if (route.path == path)
            return route;
    }
    return std::nullopt;
}
