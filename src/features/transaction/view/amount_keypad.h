#pragma once

#include <QString>

// The entry screen's keypad: the amount text after one key. Keys are the digits, ".", "C"
// (back to "0") and "⌫" (remove the last character). The text never keeps a leading zero and
// holds at most two decimals; a trailing point is allowed.
QString applyAmountKey(const QString &amount, const QString &key);
