/*
 * Holds the fixed table of tabs and derives the selected one from the current path. The index is
 * never stored, so setPath() has only the path to update and one signal covers both. A tab's place
 * in the table is its index and its order on screen.
 */
#include "core/view/main_layout_state.h"

#include <QVariantMap>

namespace {

struct Tab
{
    const char16_t *label;
    const char *icon; // Material Icons ligature
    const char *path;
};

constexpr Tab tabTable[] = {
    {u"资产", "account_balance_wallet", "/"}, {u"流水", "receipt_long", "/transactions"},
    {u"预算", "pie_chart", "/budgets"},       {u"返现", "monetization_on", "/cashbacks"},
    {u"统计", "bar_chart", "/statistics"},
};

} // namespace

int MainLayoutState::tabIndexForPath(const QString &path)
{
    if (path == u"/")
        return 0;
    // Starts at 1 because "/" is a prefix of every absolute path and would match first.
    // "/budgets/7" passes entry 1 and gives 2.
    for (int index = 1; index < int(std::size(tabTable)); ++index) {
        if (path.startsWith(QLatin1String(tabTable[index].path)))
            return index;
    }
    return 0;
}

QStringList MainLayoutState::tabPaths()
{
    QStringList paths;
    for (const Tab &tab : tabTable)
        paths.append(QString::fromLatin1(tab.path));
    return paths;
}

void MainLayoutState::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
}

QVariantList MainLayoutState::tabs() const
{
    QVariantList list;
    for (const Tab &tab : tabTable) {
        list.append(QVariantMap{
            {QStringLiteral("label"), QString::fromUtf16(tab.label)},
            {QStringLiteral("icon"), QString::fromLatin1(tab.icon)},
            {QStringLiteral("path"), QString::fromLatin1(tab.path)},
        });
    }
    return list;
}
