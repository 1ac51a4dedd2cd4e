#include "core/state/collection_source.h"

#include "core/backend/backend_client.h"

CollectionSource tableCollectionSource(BackendClient *client, const CollectionTable &table, PreferencesStore *store)
{
    return CollectionSource{
        .openStream = [client, name = table.name, order = table.order] { return client->streamTable(name, order); },
        .store = store,
        .snapshotKey = table.snapshotKey,
        .dropFromSnapshot = {},
    };
}

QueryBuilder orderedRead(BackendClient *client, const CollectionTable &table)
{
    const QueryBuilder read = client->from(table.name).select();
    if (table.order.column.isEmpty())
        return read;
    return read.order(table.order.column, table.order.descending);
}
