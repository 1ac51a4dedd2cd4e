#pragma once

#include "features/import/models/parsed_bill.h"
#include "features/import/parsing/bill_table.h"

#include <QByteArray>

// Reading a bill file: its records first, then its layout, then its rows. Every failure is an
// AppError (kind format) whose message names the file and, where there is one, the line.
namespace BillReader {

// A bill of years holds a few megabytes; anything far above is no bill.
constexpr qint64 maxFileSize = 50 * 1024 * 1024;

// The records of the file at `path`: an .xlsx workbook's first sheet, or CSV text in UTF-8
// (with or without a byte-order mark), GB18030 or UTF-16. Fails for a file that cannot be
// opened, is empty, larger than maxFileSize, or in no encoding we read.
BillTable readTable(const QString &path);
// The same for bytes already read, named `fileName` in messages.
BillTable tableFromBytes(const QString &fileName, const QByteArray &bytes);

// Where a bill's table starts and what it is, found from its content.
struct Layout
{
    BillFormat format = BillFormat::Csv;
    int headerIndex = -1; // into BillTable::records
    ColumnMapping guessedMapping; // for BillFormat::Csv: a first guess from the header's names
};
// Fails for a file without any table.
Layout detectLayout(const BillTable &table);

// The rows of the table; `mapping` is used for BillFormat::Csv only and must be complete.
ParsedBill parse(const BillTable &table, const Layout &layout, const ColumnMapping &mapping);

// All three steps, reading a CSV of no known format with the guessed mapping.
ParsedBill parseFile(const QString &path);

} // namespace BillReader
