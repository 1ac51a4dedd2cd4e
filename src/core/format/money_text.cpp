#include "core/format/money_text.h"

#include "core/format/number_text.h"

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

double roundedToCents(double amount)
{
    // Read back from the text itself, so that the value and what is shown always agree.
    return fixedText(amount, 2).toDouble();
}
