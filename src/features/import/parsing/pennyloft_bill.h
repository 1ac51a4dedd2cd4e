#pragma once

#include "features/import/models/bill_row.h"
#include "features/import/parsing/bill_header.h"

// Our own CSV export (时间, 类型, 金额, 支出账户, 收入账户, 分类, 备注), read back so that export
// and import give the same ledger: each row keeps its exact time, amount, category and note; the
// account names become the rows' methods (an expense's 支出账户, an income's 收入账户, a
// transfer's both). A type other than the three, or an amount that is not above zero, cannot be
// booked and is skipped with the reason.

// Whether the header is our export's.
bool isPennyloftHeader(const BillHeader &header);

// The rows below the header. Throws BillProblem for a missing column, and for a time or amount
// that does not read, naming the line.
QList<BillRow> readPennyloftRows(const BillTable &table, int headerIndex);
