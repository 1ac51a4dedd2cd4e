#include "server/rest/result_range.h"

namespace {

QByteArray rangeText(qint64 lower, qint64 upper, std::optional<qint64> total)
{
    const bool hasRange = lower <= upper && total != 0;
    return (hasRange ? QByteArray::number(lower) + '-' + QByteArray::number(upper) : QByteArrayLiteral("*")) + '/' +
        (total ? QByteArray::number(*total) : QByteArrayLiteral("*"));
}

} // namespace

ResultRange ResultRange::of(qint64 offset, qint64 rowCount, std::optional<qint64> total)
{
    const qint64 upper = offset + rowCount - 1;
    ResultRange range;
    range.contentRange = rangeText(offset, upper, total);
    if (total) {
        if (offset > *total)
            range.status = 416;
        else if (rowCount < *total)
            range.status = 206;
    }
    return range;
}

QByteArray ResultRange::ofInsert(qint64 rowCount, bool counted)
{
    return rangeText(1, 0, counted ? std::optional(rowCount) : std::nullopt);
}

QByteArray ResultRange::ofChange(qint64 rowCount, bool counted)
{
    return rangeText(0, rowCount - 1, counted ? std::optional(rowCount) : std::nullopt);
}
