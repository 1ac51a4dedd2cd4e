#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

struct ParsedBill;

// `pennyloft --import-preview FILE`: reads a bill without a window and without touching any
// data, for scripts, bug reports and tests.
namespace ImportPreviewCommand {

// The bill as one JSON object: "format", "encoding" and "rows", each row with "line", "time"
// (ISO 8601, local), "type", "amount", "method", "counterparty", "category", "note", "orderId",
// "state" ("new" or "skipped") and, for a skipped row, "reason"; a transfer between two named
// accounts also has "toMethod".
QJsonObject previewJson(const ParsedBill &bill);

// Prints the preview of the file at `path` to `out` and gives 0, or prints the error to `err`
// and gives 1.
int run(const QString &path, FILE *out, FILE *err);

} // namespace ImportPreviewCommand
