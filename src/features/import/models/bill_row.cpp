#include "features/import/models/bill_row.h"

QString BillRow::joined(const QString &first, const QString &second)
{
    if (first.isEmpty() || first == second)
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral(" · ") + second;
}
