#pragma once

#include <QString>

#include <optional>

// A number typed into a form field: blanks around it are ignored, a point is the decimal
// separator, an exponent is allowed ("1e3"). Gives nothing for text that is no number and for
// values that are not finite ("inf", "nan", "1e999"), which no amount of money can be.
std::optional<double> parseDecimal(const QString &text);
