#pragma once

#include <QString>

// The sign written in front of an amount; each screen uses one of these.
enum class MoneyPrefix
{
    None,
    FullWidthYen, // "￥" (U+FFE5)
    YenAndBlank, // "¥ " (U+00A5 and a blank)
};

// An amount in yuan with exactly two decimals after its prefix: "￥-12.50", "¥ 3.00", "250.50".
// A negative amount keeps its minus sign after the prefix.
QString moneyText(double amount, MoneyPrefix prefix = MoneyPrefix::None);

// The amount as moneyText() shows it, rounded to cents (-0.004 gives 0). A sign or a colour
// that goes with a shown amount is chosen from this value, never from the exact one, so that
// what reads "0.00" is neither a gain nor a loss.
double roundedToCents(double amount);
