#pragma once

#include "features/import/models/bill_format.h"
#include "features/import/models/bill_row.h"
#include "features/import/parsing/bill_header.h"

// Alipay's and WeChat Pay's bills: one kind of table under each app's column names. A row's
// 收/支 gives its type (支出 expense, 收入 income, 不计收支 or "/" a move between the user's own
// funds: a transfer that starts skipped); a closed or fully refunded trade, and a zero amount,
// are skipped with the reason.

// Whether the header is that app's: its time column and a column only that app writes.
bool isPaymentAppHeader(const BillHeader &header, BillFormat app);

// The rows below the header. Throws BillProblem for a missing column, and for a time, amount or
// 收/支 that does not read, naming the line.
QList<BillRow> readPaymentAppRows(const BillTable &table, int headerIndex, BillFormat app);
