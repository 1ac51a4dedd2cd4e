#pragma once

#include "core/backend/rest/query_builder.h"
#include "core/backend/table_stream.h"
#include "core/records/json_row.h"

#include <QString>

#include <functional>
#include <memory>

class BackendClient;
class PreferencesStore;

// Where a live collection gets its rows: the backend table's change stream and the offline
// snapshot in the preferences store. A repository's watch operation builds it.
struct CollectionSource
{
    // Opens the change stream of the table in the collection's order. The caller owns the
    // stream; deleting it cancels the subscription. Throws AppError when subscribing fails.
    std::function<std::unique_ptr<TableStream>()> openStream;

    PreferencesStore *store = nullptr;
    QString snapshotKey;

    // Rows that loading the snapshot removes from it for good; empty: the snapshot is kept whole.
    std::function<bool(const JsonRow &row)> dropFromSnapshot;
};

// A backend table as a live collection follows it: the table's name, the order the collection
// keeps its rows in, and the key of its offline snapshot. Both the collection and a one-off
// refresh of its snapshot read the table through this description, so they agree.
struct CollectionTable
{
    QString name;
    TableStreamOrder order;
    QString snapshotKey;
};

// The source of a collection that follows the table.
CollectionSource tableCollectionSource(BackendClient *client, const CollectionTable &table, PreferencesStore *store);

// A read of the whole table in the collection's order, as its snapshot holds it.
QueryBuilder orderedRead(BackendClient *client, const CollectionTable &table);
