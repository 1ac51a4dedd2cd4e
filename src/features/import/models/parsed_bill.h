#pragma once

#include "features/import/models/bill_format.h"
#include "features/import/models/bill_row.h"
#include "features/import/models/column_mapping.h"

#include <QList>
#include <QString>
#include <QStringList>

// A bill file read through: its format, encoding and rows.
struct ParsedBill
{
    QString fileName; // without folders
    BillFormat format = BillFormat::Csv;
    QString encoding;
    QList<BillRow> rows;
    // The header of a CSV of no known format, and the mapping it was read with.
    int headerLine = 0;
    QStringList header;
    ColumnMapping mapping;
};
