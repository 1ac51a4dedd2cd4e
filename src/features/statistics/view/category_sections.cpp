/*
 * Turns a month's category totals into ring sections in the same order. One pass sums the total
 * and another collects the names, because each share needs the whole total and each colour depends
 * on its neighbours.
 */
#include "features/statistics/view/category_sections.h"

#include "core/format/money_text.h"
#include "core/format/number_text.h"
#include "features/statistics/view/category_colors.h"

QString shareLabel(double amount, double total)
{
    // 1 of 3 gives 33.33… and so "33.3%". Each share is rounded alone, so the labels need not add
    // up to 100.
    return fixedText(amount * 100 / (total == 0 ? 1 : total), 1) + u'%';
}

QList<RingChartModel::Section> categorySections(const QList<CategoryExpenseModel> &categories)
{
    double total = 0;
    for (const CategoryExpenseModel &category : categories)
        total += category.amount();
    QStringList names;
    for (const CategoryExpenseModel &category : categories)
        names.append(category.category());
    const QList<QColor> colors = sectionColors(names);
    QList<RingChartModel::Section> sections;
    sections.reserve(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const CategoryExpenseModel &category = categories.at(i);
        // The index ties the lists together: colour i was chosen for name i.
        sections.append({
            .value = category.amount(),
            .color = colors.at(i),
            .label = shareLabel(category.amount(), total),
            .name = category.category(),
            .valueText = moneyText(category.amount(), MoneyPrefix::YenAndBlank),
        });
    }
    return sections;
}
