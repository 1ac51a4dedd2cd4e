/*
 * Looks up shortcut actions in one static table and turns them into router calls. entries() gives
 * QML the action names and keys; an action name then comes back to trigger(), where its row
 * decides between push, go, pop and nothing. The router is asked for at each trigger, so it may be
 * set after this object is made, and its current state decides whether the fallback runs. A result
 * of false means that no navigation was requested.
 */
#include "core/view/app_shortcuts.h"

#include "core/router/app_router.h"
#include "core/view/app_context.h"
#include "core/view/main_layout_state.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QVariantMap>

namespace {

QList<AppShortcuts::Definition> makeDefinitions()
{
    using Fallback = AppShortcuts::Fallback;
    QList<AppShortcuts::Definition> table{
        {QStringLiteral("newTransaction"),
         {QStringLiteral("Ctrl+N")},
         Fallback::Push,
         QStringLiteral("/add_transaction")},
        {QStringLiteral("import"), {QStringLiteral("Ctrl+I")}, Fallback::Push, QStringLiteral("/import")},
        {QStringLiteral("back"), {QStringLiteral("Esc"), QStringLiteral("Alt+Left")}, Fallback::Back, {}},
        // The list refreshes as pulling it down does; screens without a refresh ignore it.
        {QStringLiteral("refresh"), {QStringLiteral("F5")}, Fallback::None, {}},
        // From anywhere in the main layout: the ledger tab with its search field, or its type
        // filter, focused.
        {QStringLiteral("find"),
         {QStringLiteral("Ctrl+F")},
         Fallback::Go,
         QStringLiteral("/transactions?focus=search")},
        {QStringLiteral("findType"),
         {QStringLiteral("Ctrl+Shift+F")},
         Fallback::Go,
         QStringLiteral("/transactions?focus=filter")},
        // The ledger's CSV export; the root window runs it for whichever screen is on top.
        {QStringLiteral("export"), {QStringLiteral("Ctrl+E")}, Fallback::None, {}},
    };
    // Ctrl+1 … Ctrl+5: the tabs, left to right.
    const QStringList tabs = MainLayoutState::tabPaths();
    for (int index = 0; index < tabs.size(); ++index) {
        // Name and key both come from the tab's place: index 0 gives "tab1" and "Ctrl+1".
        // Reordering the tab paths therefore moves the keys with them.
        table.append({QStringLiteral("tab%1").arg(index + 1),
                      {QStringLiteral("Ctrl+%1").arg(index + 1)},
                      Fallback::Go,
                      tabs[index]});
    }
    return table;
}

// The pointer refers into the static table, which does not change once built, so it stays valid.
// If two rows had the same action, the first would win.
const AppShortcuts::Definition *findDefinition(const QString &action)
{
    for (const auto &definition : AppShortcuts::definitions()) {
        if (definition.action == action)
            return &definition;
    }
    return nullptr;
}

// The main layout, with no editor above it.
bool mainLayoutOnTop(const AppRouter &router)
{
    // A second root entry means a screen above the shell, and then Push and Go are refused.
    return !router.shellPath().isEmpty() && router.rootEntries().size() == 1;
}

} // namespace

AppShortcuts::AppShortcuts(std::function<AppRouter *()> router, QObject *parent)
    : QObject(parent)
    , m_router(std::move(router))
{}

AppShortcuts *AppShortcuts::instance()
{
    static AppShortcuts *shortcuts =
        new AppShortcuts([] { return AppContext::instance()->router(); }, QCoreApplication::instance());
    return shortcuts;
}

AppShortcuts *AppShortcuts::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

const QList<AppShortcuts::Definition> &AppShortcuts::definitions()
{
    static const QList<Definition> table = makeDefinitions();
    return table;
}

QVariantList AppShortcuts::entries() const
{
    QVariantList list;
    for (const auto &definition : definitions()) {
        list.append(QVariantMap{{QStringLiteral("action"), definition.action},
                                {QStringLiteral("sequences"), definition.sequences}});
    }
    return list;
}

bool AppShortcuts::trigger(const QString &action)
{
    const Definition *definition = findDefinition(action);
    AppRouter *router = m_router();
    if (!definition || !router)
        return false;
    switch (definition->fallback) {
    case Fallback::Push:
    case Fallback::Go:
        // The second test makes a tab's key do nothing when the router is already at that tab's
        // path.
        if (!mainLayoutOnTop(*router) || router->location() == definition->location)
            return false;
        if (definition->fallback == Fallback::Push)
            router->push(definition->location);
        else
            router->go(definition->location);
        return true;
    case Fallback::Back:
        if (!router->canPop())
            return false;
        router->pop();
        return true;
    // Such rows are still in entries(), so their keys exist for screens to handle.
    case Fallback::None:
        break;
    }
    return false;
}

QString AppShortcuts::tooltip(const QString &text, const QString &action) const
{
    const Definition *definition = findDefinition(action);
    if (!definition)
        return text;
    // Only the first key is shown, so "back" appears with Esc and not Alt+Left. constFirst() needs
    // a non-empty list: a row must name at least one key.
    const QString keys = QKeySequence(definition->sequences.constFirst()).toString(QKeySequence::NativeText);
    // Both arguments are filled in one pass, so a "%2" inside text stays as it is.
    return QStringLiteral("%1 (%2)").arg(text, keys);
}
