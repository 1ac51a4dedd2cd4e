#include "core/format/money_text.h"

#include "core/format/number_text.h"

#include <cmath>
#include <limits>

namespace {

QString prefixText(MoneyPrefix prefix)
{
    switch (prefix) {
    case MoneyPrefix::FullWidthYen:
        return QStringLiteral("\uFFE5");
    case MoneyPrefix::YenAndBlank:
        return QStringLiteral("\u00A5 ");
    case MoneyPrefix::None:
        break;
    }
    return {};
}

} // namespace

QString moneyText(double amount, MoneyPrefix prefix)
{
    return prefixText(prefix) + fixedText(amount, 2);
}

qint64 centsOf(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const double magnitude = std::abs(amount);
    qint64 cents = 0;
    // Below 2^52 the product with 100 and its rounding error are exact doubles, and so is its
    // fraction; beyond, the text decides, as it does for what is shown.
    if (magnitude * 100 < 0x1p52) {
        const double product = magnitude * 100;
        const double error = std::fma(magnitude, 100, -product); // exact: magnitude * 100 - product
        const double whole = std::floor(product);
        const double fraction = product - whole;
        // The exact value is whole + fraction + error, and |error| is at most half a unit in the
        // last place of product; only a fraction of exactly one half needs the error's sign.
        const bool up = fraction > 0.5 || (fraction == 0.5 && error >= 0);
        cents = static_cast<qint64>(whole) + (up ? 1 : 0);
    } else {
        QString digits = fixedText(magnitude, 2);
        digits.remove(QLatin1Char('.'));
        bool ok = false;
        cents = digits.toLongLong(&ok);
        if (!ok)
            cents = std::numeric_limits<qint64>::max();
    }
    return amount < 0 ? -cents : cents;
}

double yuanOf(qint64 cents)
{
    return static_cast<double>(cents) / 100;
}

double roundedToCents(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    return yuanOf(centsOf(amount));
}
