#pragma once

#include <QString>

// Number texts shared by the screens and the files the program writes. All use a point as the
// decimal separator and never group thousands; NaN and the infinities read "NaN", "Infinity"
// and "-Infinity".

// `value` rounded to `decimals` (0–20) places: 12.5 with 2 gives "12.50". A value exactly halfway
// rounds away from zero (0.125 gives "0.13"), and a negative value that rounds to zero drops its
// minus sign (-0.001 gives "0.00").
QString fixedText(double value, int decimals);

// The shortest decimal text that reads back as the same double, with a fractional part on whole
// numbers: 100 gives "100.0", 12.5 gives "12.5". Magnitudes of 1e21 and above or below 1e-6 are
// written with an exponent: "1e+21", "1.5e-7".
QString shortestNumberText(double value);

// As shortestNumberText(), without the ".0" of a whole number: 100 gives "100".
QString shortestNumberTextWithoutPointZero(double value);
