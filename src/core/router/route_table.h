#pragma once

#include <QList>
#include <QString>

#include <optional>

// Where a route's screen opens: inside the main layout, above it on the root navigator, or as
// the sign-in screen that replaces everything.
enum class RoutePlacement
{
    Shell,
    Root
};

struct RouteDefinition
{
    QString path; // exact location path, e.g. "/add_account"
    // The screen's QML file below the `Pennyloft` module, without ".qml": core's own screens by
    // name ("MainLayout"), a feature's as "<its module>/<type>" ("Account/AddAccountPage").
    QString page;
    QString title; // shown by the placeholder while a screen is still to come
    RoutePlacement placement;
    // A query item the screen cannot do without, which must hold a number (an id); without
    // it the location shows an error that starts with missingIdText.
    QString requiredId = {};
    QString missingIdText = {};
};

// Every location and the screen it shows. The program's table is made by its root, which knows
// the features' screens; the router only looks locations up in it.
class RouteTable
{
public:
    RouteTable() = default;
    explicit RouteTable(QList<RouteDefinition> routes)
        : m_routes(std::move(routes))
    {}

    const QList<RouteDefinition> &routes() const { return m_routes; }
    std::optional<RouteDefinition> find(const QString &path) const;

    static QString loginPath() { return QStringLiteral("/login"); }
    static QString homePath() { return QStringLiteral("/"); }

private:
    QList<RouteDefinition> m_routes;
};
