#pragma once

#include "server/change_feed.h"

#include <QJsonObject>

// The `data` object of a `postgres_changes` event: {schema, table, commit_timestamp, type,
// record, old_record, columns, errors}, as Supabase sends it for a table whose replica identity
// is its primary key: `record` is the new row of an insert or update, `old_record` holds only
// the `id` of a deleted row and nothing for an update, whose old row the database does not log.
// `columns` lists the table's columns with PostgreSQL's type names. Both records are always
// present (empty when they say nothing), so that no reader trips over a missing key.
QJsonObject changeEventData(const RowChange &change);
