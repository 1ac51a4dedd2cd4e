#pragma once

#include "features/import/parsing/bill_table.h"

#include <QStringView>

// Splits CSV text into records: cells separated by commas (or by tabs or semicolons, when
// those separate more lines), double quotes around a cell that may hold separators, quotes
// (written twice) and line breaks. Lines end in LF, CRLF or CR. Each cell is trimmed of blanks
// and tabs; a record keeps the line it starts on. Empty lines give records without cells.
QList<SourceRecord> readCsvRecords(QStringView text);
