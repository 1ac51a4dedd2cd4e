#include "core/ledger/ledger_tables.h"

#include "core/state/snapshot_keys.h"

namespace LedgerTables {

const CollectionTable &transactions()
{
    static const CollectionTable table{
        QStringLiteral("transactions"), {QStringLiteral("time"), true}, SnapshotKeys::transactions};
    return table;
}

const CollectionTable &accounts()
{
    static const CollectionTable table{
        QStringLiteral("accounts"), {QStringLiteral("id"), true}, SnapshotKeys::accounts};
    return table;
}

const CollectionTable &budgets()
{
    static const CollectionTable table{QStringLiteral("budgets"), {}, SnapshotKeys::budgets};
    return table;
}

const CollectionTable &cashbacks()
{
    static const CollectionTable table{
        QStringLiteral("cashback_records"), {QStringLiteral("time"), true}, SnapshotKeys::cashbacks};
    return table;
}

const CollectionTable &investments()
{
    static const CollectionTable table{QStringLiteral("investments"), {}, SnapshotKeys::investments};
    return table;
}

const QList<CollectionTable> &all()
{
    static const QList<CollectionTable> tables{transactions(), accounts(), budgets(), cashbacks(), investments()};
    return tables;
}

} // namespace LedgerTables
