#pragma once

#include <QList>
#include <QString>

// The scales of the charts with axes: where value labels go, how they read, and how many
// positions a horizontal label skips so that labels do not run into one another.

// Values between min and max (both included when they fall on a step) at multiples of a
// step of 1, 2 or 5 times a power of ten, the smallest such step that gives at most
// maxCount + 1 labels. Nothing for an empty or reversed range.
QList<double> axisTicks(double min, double max, int maxCount);

// A value label: whole numbers as they are ("0", "2500"), others with up to two decimals
// ("0.25"), and from 10,000 on in 万 with up to one decimal ("1.2万", "-3万").
QString axisValueText(double value);

// Every how many positions a label is written when neighbouring positions lie `spacing` units
// apart and each label needs `labelWidth` of them: 1 when all fit, never less.
int labelStride(double spacing, double labelWidth);
