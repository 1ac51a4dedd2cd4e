#include "core/router/app_router.h"

#include "core/router/route_table.h"

#include <QUrl>

namespace {

QString pathOf(const QString &location)
{
    const qsizetype question = location.indexOf(u'?');
    return question < 0 ? location : location.left(question);
}

} // namespace

AppRouter::AppRouter(RouteTable routes, std::function<bool()> hasSession, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_hasSession(std::move(hasSession))
{
    go(RouteTable::homePath());
}

QString AppRouter::guarded(const QString &location) const
{
    const bool atLogin = pathOf(location) == RouteTable::loginPath();
    const bool signedIn = m_hasSession();
    if (!signedIn && !atLogin)
        return RouteTable::loginPath();
    if (signedIn && atLogin)
        return RouteTable::homePath();
    return location;
}

AppRouter::Entry AppRouter::makeEntry(const QString &location, const QVariant &extra)
{
    Entry entry;
    entry.key = m_nextKey++;
    entry.location = location;
    entry.path = pathOf(location);
    entry.query = QUrlQuery(QUrl(location).query());
    entry.extra = extra;

    const auto route = m_routes.find(entry.path);
    if (!route) {
        entry.kind = Kind::Error;
        entry.page = QStringLiteral("RouteErrorPage");
        entry.error = QStringLiteral("找不到页面: %1").arg(location);
        return entry;
    }
    entry.page = route->page;
    entry.title = route->title;
    if (entry.path == RouteTable::loginPath())
        entry.kind = Kind::Login;
    else
        entry.kind = route->placement == RoutePlacement::Shell ? Kind::Shell : Kind::Page;

    if (!route->requiredId.isEmpty()) {
        bool ok = false;
        entry.query.queryItemValue(route->requiredId).toLongLong(&ok);
        if (!ok) {
            entry.kind = Kind::Error;
            entry.page = QStringLiteral("RouteErrorPage");
            entry.error = QStringLiteral("%1: %2").arg(route->missingIdText, location);
        }
    }
    return entry;
}

bool AppRouter::shellShown() const
{
    return !m_root.isEmpty() && m_root.constFirst().kind == Kind::Shell;
}

void AppRouter::go(const QString &location)
{
    const QString target = guarded(location);
    // Going where the user already is (tapping the selected tab) changes nothing: the screen
    // is not built anew and keeps its state, its filters and its scroll position.
    if (!m_root.isEmpty() && target == this->location())
        return;
    Entry entry = makeEntry(target, {});
    m_shell.clear();
    if (entry.kind == Kind::Shell) {
        // Moving between tab screens keeps the main layout; only its content changes.
        if (!shellShown()) {
            Entry shell = entry;
            shell.key = m_nextKey++;
            shell.page = QStringLiteral("MainLayout");
            shell.title.clear();
            m_root = {shell};
        }
        m_root.resize(1);
        m_shell.append(entry);
    } else {
        m_root = {entry};
    }
    Q_EMIT changed();
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    const QString target = guarded(location);
    if (target != location) {
        go(target);
        return;
    }
    Entry entry = makeEntry(location, extra);
    if (entry.kind == Kind::Shell && shellShown()) {
        // A tab screen pushed from anywhere opens inside the main layout.
        m_root.resize(1);
        m_shell.append(entry);
    } else if (entry.kind == Kind::Shell || entry.kind == Kind::Login) {
        go(location);
        return;
    } else {
        m_root.append(entry);
    }
    Q_EMIT changed();
}

void AppRouter::pop()
{
    if (m_root.size() > 1)
        m_root.removeLast();
    else if (shellShown() && m_shell.size() > 1)
        m_shell.removeLast();
    else
        return;
    Q_EMIT changed();
}

void AppRouter::refresh()
{
    const QString current = location();
    if (guarded(current) != current)
        go(current);
}

bool AppRouter::canPop() const
{
    return m_root.size() > 1 || (shellShown() && m_shell.size() > 1);
}

QString AppRouter::location() const
{
    if (m_root.isEmpty())
        return RouteTable::homePath();
    if (m_root.size() == 1 && shellShown())
        return m_shell.constLast().location;
    return m_root.constLast().location;
}

QString AppRouter::shellPath() const
{
    return shellShown() ? m_shell.constLast().path : QString();
}

QVariantMap AppRouter::describe(const Entry &entry)
{
    QVariantMap query;
    for (const auto &[key, value] : entry.query.queryItems(QUrl::FullyDecoded))
        query.insert(key, value);
    static const char *kinds[] = {"login", "shell", "page", "error"};
    return {
        {QStringLiteral("key"), entry.key},
        {QStringLiteral("kind"), QString::fromLatin1(kinds[static_cast<int>(entry.kind)])},
        {QStringLiteral("location"), entry.location},
        {QStringLiteral("path"), entry.path},
        {QStringLiteral("page"), entry.page},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("error"), entry.error},
        {QStringLiteral("query"), query},
        {QStringLiteral("extra"), entry.extra},
    };
}

QVariantList AppRouter::rootEntries() const
{
    QVariantList list;
    for (const Entry &entry : m_root)
        list.append(describe(entry));
    return list;
}

QVariantList AppRouter::shellEntries() const
{
    QVariantList list;
    for (const Entry &entry : m_shell)
        list.append(describe(entry));
    return list;
}
