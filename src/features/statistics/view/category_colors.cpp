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

namespace {

const QHash<QString, QColor> &namedColors()
{
    static const QHash<QString, QColor> named{
        {QStringLiteral("餐饮"), QColor(0xFB8C00)}, {QStringLiteral("购物"), QColor(0xEC407A)},
        {QStringLiteral("娱乐"), QColor(0x9C27B0)}, {QStringLiteral("学习"), QColor(0x3F51B5)},
        {QStringLiteral("交通"), QColor(0x1E88E5)}, {QStringLiteral("住"), QColor(0x00897B)},
        {uncategorisedExpense, QColor(0x757575)},
    };
    return named;
}

const QColor &paletteColor(int position)
{
    const auto &palette = categoryPalette();
    const int size = int(palette.size());
    return palette.at(((position % size) + size) % size);
}

} // namespace

QColor categoryColor(const QString &category, int position)
{
    const auto found = namedColors().constFind(category);
    return found != namedColors().cend() ? *found : paletteColor(position);
}

QList<QColor> sectionColors(const QStringList &categories)
{
    const int count = int(categories.size());
    QList<QColor> colors;
    colors.reserve(count);
    for (int i = 0; i < count; ++i)
        colors.append(categoryColor(categories.at(i), i));
    // The colours this section must differ from: the one before it, the one after it when that
    // one is fixed, and the first when this is the last of three or more (the ring closes).
    const auto clashes = [&](int i, const QColor &color) {
        const bool last = i == count - 1 && count > 2;
        const bool nextFixed = i + 1 < count && namedColors().contains(categories.at(i + 1));
        return (i > 0 && colors.at(i - 1) == color) || (nextFixed && colors.at(i + 1) == color) ||
            (last && colors.first() == color);
    };
    for (int i = 0; i < count; ++i) {
        if (namedColors().contains(categories.at(i)))
            continue;
        // Three neighbours rule out at most three of the twelve colours.
        for (int step = 0; step < int(categoryPalette().size()) && clashes(i, colors.at(i)); ++step)
            colors[i] = paletteColor(i + step + 1);
    }
    return colors;
}
