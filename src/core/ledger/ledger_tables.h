#pragma once

#include "core/state/collection_source.h"

// The five tables of the ledger as the program follows them (name, order, snapshot key). The
// repositories' watch operations and TransactionRepository::refreshAllCaches read them here.
namespace LedgerTables {

const CollectionTable &transactions(); // newest first
const CollectionTable &accounts(); // newest first (by id)
const CollectionTable &budgets(); // as the backend delivers them
const CollectionTable &cashbacks(); // newest first
const CollectionTable &investments(); // as the backend delivers them

// All five, in the order above: what clearing the offline data goes through.
const QList<CollectionTable> &all();

} // namespace LedgerTables
