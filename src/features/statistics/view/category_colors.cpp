#include "features/statistics/view/category_colors.h"

#include "features/statistics/models/expense_aggregation.h"

#include <QHash>

const std::array<QColor, 12> &categoryPalette()
{
    static const std::array<QColor, 12> palette{
        QColor(0xFB8C00), QColor(0xEC407A), QColor(0x9C27B0), QColor(0x3F51B5), QColor(0x1E88E5), QColor(0x00897B),
        QColor(0xFFA000), QColor(0xFF5722), QColor(0x43A047), QColor(0x0097A7), QColor(0x546E7A), QColor(0x795548),
    };
    return palette;
}

QColor categoryColor(const QString &category, int position)
{
    static const QHash<QString, QColor> named{
        {QStringLiteral("餐饮"), QColor(0xFB8C00)}, {QStringLiteral("购物"), QColor(0xEC407A)},
        {QStringLiteral("娱乐"), QColor(0x9C27B0)}, {QStringLiteral("学习"), QColor(0x3F51B5)},
        {QStringLiteral("交通"), QColor(0x1E88E5)}, {QStringLiteral("住"), QColor(0x00897B)},
        {uncategorisedExpense, QColor(0x757575)},
    };
    const auto found = named.constFind(category);
    if (found != named.cend())
        return *found;
    const auto &palette = categoryPalette();
    const int size = int(palette.size());
    return palette.at(((position % size) + size) % size);
}
