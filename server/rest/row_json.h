#pragma once

#include "server/rest/table_query.h"
#include "server/tables/table_schema.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

// Rows written as the JSON text of a reply straight from the values SQLite returned, with no
// QJsonObject per row: a list of tens of thousands of rows is the largest reply the backend
// sends, on every start and after every write. The text is the one QJsonDocument writes for the
// same rows (projectRow, compact): keys in the same sorted order, a key chosen twice written
// once with the later column's value, the same numbers and escapes.
namespace RowJson {

// `rows` hold every column of `table` in table order, as RowStore::selectValues gives them.
QByteArray array(const TableSpec &table, const QList<QVariantList> &rows, const QList<SelectedColumn> &columns);

} // namespace RowJson
