#pragma once

#include "server/change_feed.h"

#include <QJsonObject>

// The `data` object of a `postgres_changes` event: {schema, table, commit_timestamp, type,
// record, old_record, columns, errors}. Clients read `record` for inserts and updates and
// `old_record` for updates and deletes; both are always present so that no reader trips over
// a missing key.
QJsonObject changeEventData(const RowChange &change);
