#pragma once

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

// The source of a collection that follows one backend table in the given order.
CollectionSource tableCollectionSource(BackendClient *client, QString table, TableStreamOrder order,
                                       PreferencesStore *store, QString snapshotKey);
