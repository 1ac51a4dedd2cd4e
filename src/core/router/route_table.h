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
    QString page; // QML type of the screen, e.g. "AddAccountPage"
    QString title; // shown by the placeholder while a screen is still to come
    RoutePlacement placement;
};

// The program's route table: every location and the screen it shows.
class RouteTable
{
public:
    static const QList<RouteDefinition> &routes();
    static std::optional<RouteDefinition> find(const QString &path);

    static QString loginPath() { return QStringLiteral("/login"); }
    static QString homePath() { return QStringLiteral("/"); }
};
