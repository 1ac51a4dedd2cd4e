#include "features/asset/view/asset_card_rules.h"

#include "core/format/money_text.h"
#include "core/format/number_text.h"

#include <array>
#include <utility>

namespace {

constexpr QRgb gainRed = 0xFFE53935;
constexpr QRgb lossGreen = 0xFF43A047;

} // namespace

QColor getAccountColor(const QString &accountName)
{
    // The order decides: a name holding two keywords takes the earlier one.
    static const std::array<std::pair<QString, QRgb>, 9> keywordColors{{
        {QStringLiteral("支付"), 0xFF1E88E5},
        {QStringLiteral("微信"), 0xFF43A047},
        {QStringLiteral("招商"), 0xFFD32F2F},
        {QStringLiteral("建行"), 0xFF0D47A1},
        {QStringLiteral("农行"), 0xFF00796B},
        {QStringLiteral("工行"), 0xFFB71C1C},
        {QStringLiteral("中行"), 0xFFB71C1C},
        {QStringLiteral("交行"), 0xFF283593},
        {QStringLiteral("现金"), 0xFFFB8C00},
    }};
    for (const auto &[keyword, color] : keywordColors) {
        if (accountName.contains(keyword))
            return QColor::fromRgba(color);
    }
    return QColor::fromRgba(0xFF424242);
}

QString profitText(double cost, double currentValue)
{
    const double profit = roundedToCents(currentValue - cost);
    const QString number = fixedText(profit, 2);
    return profit >= 0 ? QStringLiteral("+") + number : number;
}

QColor profitColor(double cost, double currentValue)
{
    return QColor::fromRgba(roundedToCents(currentValue - cost) >= 0 ? gainRed : lossGreen);
}
