/*
 * Computes the next amount text from the current one and a key, holding no state; a key that
 * doesn't fit leaves the text as it was.
 */
#include "features/transaction/view/amount_keypad.h"

QString applyAmountKey(const QString &amount, const QString &key)
{
    const QString zero = QStringLiteral("0");
    if (key == QLatin1String("C"))
        return zero;
    if (key == QStringLiteral("⌫"))
        return amount.size() < 2 ? zero : amount.chopped(1);
    if (key == QLatin1String("."))
        return amount.contains(u'.') ? amount : amount + key;
    if (key.size() != 1 || !key.at(0).isDigit() || key.at(0).unicode() > '9')
        return amount;
    if (amount == zero)
        return key;
    // For "12.34" the point is at 2, so 5 - 2 - 1 = 2 decimals are present and another digit is
    // dropped.
    const qsizetype point = amount.indexOf(u'.');
    if (point >= 0 && amount.size() - point - 1 >= 2)
        return amount;
    return amount + key;
}
