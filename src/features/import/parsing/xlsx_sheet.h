#pragma once

#include "features/import/parsing/bill_table.h"

#include <QByteArray>

// Whether the bytes are a zip archive, as an .xlsx workbook is.
bool looksLikeZip(const QByteArray &bytes);

// The first sheet of an .xlsx workbook, one record per row with its row number as the line and
// each cell at the position its column letters give; texts come from the shared strings or
// the cell itself, numbers as written. Throws BillProblem for an archive that is not a workbook.
QList<SourceRecord> readXlsxFirstSheet(const QByteArray &bytes);
