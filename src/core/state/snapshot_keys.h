#pragma once

#include <QString>

// Keys of the collections' offline snapshots in the preferences store.
namespace SnapshotKeys {
inline const QString transactions = QStringLiteral("cache_transactions");
inline const QString accounts = QStringLiteral("cache_accounts");
inline const QString budgets = QStringLiteral("cache_budgets");
inline const QString cashbacks = QStringLiteral("cache_cashbacks");
inline const QString investments = QStringLiteral("cache_investments");
} // namespace SnapshotKeys
