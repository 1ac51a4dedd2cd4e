#include "core/state/collection_source.h"

#include "core/backend/backend_client.h"

CollectionSource tableCollectionSource(BackendClient *client, QString table, TableStreamOrder order,
                                       PreferencesStore *store, QString snapshotKey)
{
    return CollectionSource{
        .openStream = [client, table, order] { return client->streamTable(table, order); },
        .store = store,
        .snapshotKey = std::move(snapshotKey),
        .dropFromSnapshot = {},
    };
}
