#pragma once

#include <QColor>
#include <QString>

#include <array>

// The colours of the statistics screen's categories.

// The twelve colours for categories without a colour of their own, by position.
const std::array<QColor, 12> &categoryPalette();

// A category's colour: the built-in expense categories and "其他" have their own; any other
// name takes the palette colour of its position in the list (0 for the largest), counted
// round the palette.
QColor categoryColor(const QString &category, int position);
