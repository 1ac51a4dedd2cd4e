#pragma once

#include <QString>
#include <QStringList>

// Keys of the collections' offline snapshots in the preferences store.
namespace SnapshotKeys {
inline const QString transactions = QStringLiteral("cache_transactions");
inline const QString accounts = QStringLiteral("cache_accounts");
inline const QString budgets = QStringLiteral("cache_budgets");
inline const QString cashbacks = QStringLiteral("cache_cashbacks");
inline const QString investments = QStringLiteral("cache_investments");
inline const QStringList all{transactions, accounts, budgets, cashbacks, investments};

// The id of the user whose rows the snapshots hold.
inline const QString owner = QStringLiteral("cache_owner_user_id");
} // namespace SnapshotKeys
