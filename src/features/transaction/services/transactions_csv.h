#pragma once

#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QByteArray>
#include <QList>

// The ledger as CSV file bytes: the UTF-8 byte-order mark, a header row, then one row per
// transaction in the given order. Every cell is in double quotes (a quote inside is doubled),
// cells are separated by "," and rows by a line feed, with none after the last row.
//
// Columns: 时间 (ISO-8601 time), 类型 (支出/收入/转账, other types as they are), 金额 (shortest
// number text, "100.0"), 支出账户 and 收入账户 (account names), 分类, 备注. An account id that
// names no account in the list leaves its cell empty, like an absent one.
QByteArray transactionsCsv(const QList<TransactionModel> &transactions, const QList<AccountModel> &accounts);
