#pragma once

#include "features/import/models/bill_row.h"
#include "features/import/models/column_mapping.h"
#include "features/import/parsing/bill_header.h"

#include <optional>

// Any other CSV, a bank's statement, read through a column mapping the user chose.
namespace CsvBill {

// The source text a row's account is mapped from when the mapping has no account column.
QString defaultMethod();

// The type a 收/支 or 借/贷 cell names ("支出", "借", "DR" are expenses; "收入", "贷", "CR"
// incomes), or nothing for any other text.
std::optional<QString> typeOfDirection(const QString &text);

// One row through the mapping: the amount's direction comes from the type column when it names
// one, otherwise from its sign (below zero is an expense); with out and in columns, from the one
// that holds an amount. Throws BillProblem for a date or amount that does not read, or a row
// with amounts in both columns, naming the line.
BillRow readRow(const SourceRecord &record, const ColumnMapping &mapping, bool spreadsheet);

// The rows below the header, up to the footer.
QList<BillRow> readRows(const BillTable &table, int headerIndex, const ColumnMapping &mapping);

} // namespace CsvBill
