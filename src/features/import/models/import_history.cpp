#include "features/import/models/import_history.h"

#include "core/ledger/transaction_types.h"
#include "features/import/models/import_batch_id.h"

#include <QHash>

#include <algorithm>

QList<ImportHistoryEntry> ImportHistoryEntry::of(const QList<TransactionModel> &transactions)
{
    QList<ImportHistoryEntry> entries;
    QHash<QString, qsizetype> positions;
    for (const TransactionModel &transaction : transactions) {
        if (!transaction.batchId())
            continue;
        const QString &id = *transaction.batchId();
        auto found = positions.constFind(id);
        if (found == positions.cend()) {
            const std::optional<ImportBatchId::Parts> parts = ImportBatchId::parse(id);
            ImportHistoryEntry entry;
            entry.batchId = id;
            if (parts) {
                entry.time = parts->time;
                entry.format = parts->format;
            }
            found = positions.insert(id, entries.size());
            entries.append(entry);
        }
        ImportHistoryEntry &entry = entries[*found];
        ++entry.rows;
        if (transaction.type() == TransactionTypes::expense)
            entry.expenses += transaction.amount();
        else if (transaction.type() == TransactionTypes::income)
            entry.incomes += transaction.amount();
        else if (transaction.type() == TransactionTypes::transfer)
            entry.transfers += transaction.amount();
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ImportHistoryEntry &a, const ImportHistoryEntry &b) { return a.time > b.time; });
    return entries;
}
