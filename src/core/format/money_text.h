#pragma once

#include <QString>
#include <QtGlobal>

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

// The one rounding of an amount to cents, everywhere: the amount in whole cents exactly as
// moneyText() writes it, i.e. to the nearest cent of the double's exact value, a value exactly
// halfway away from zero. 0.005 gives 1, -0.005 gives -1, and 1.115 (just below 1.115 as a
// double) gives 111 although 1.115 * 100 computes to 111.5. NaN and the infinities give 0; an
// amount beyond the range of qint64 cents saturates.
qint64 centsOf(double amount);

// Whole cents back as yuan: the double nearest to cents / 100.
double yuanOf(qint64 cents);

// The amount as moneyText() shows it, rounded to cents (-0.004 gives 0): yuanOf(centsOf(amount)).
// A sign or a colour that goes with a shown amount is chosen from this value, never from the
// exact one, so that what reads "0.00" is neither a gain nor a loss. NaN and the infinities are
// returned as they are.
double roundedToCents(double amount);
