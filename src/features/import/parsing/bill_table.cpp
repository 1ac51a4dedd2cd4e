#include "features/import/parsing/bill_table.h"

int SourceRecord::filledCells() const
{
    int filled = 0;
    for (const QString &text : cells) {
        if (!text.isEmpty())
            ++filled;
    }
    return filled;
}
