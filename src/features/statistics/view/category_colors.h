#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The colours of the statistics screen's categories.

// The twelve colours for categories without a colour of their own, by position.
const std::array<QColor, 12> &categoryPalette();

// A category's colour: the built-in expense categories and "其他" have their own; any other
// name takes the palette colour of its position in the list (0 for the largest), counted
// round the palette.
QColor categoryColor(const QString &category, int position);

// The colours of a ring's sections, for the categories in ring order (largest first): each
// category's colour, except that a category without a colour of its own that would share one
// with a neighbour (the last section touches the first) takes the next palette colour, in
// the palette's order, that differs from both.
QList<QColor> sectionColors(const QStringList &categories);
