#pragma once

#include <QString>

// The values of TransactionModel::type().
namespace TransactionTypes {
inline const QString expense = QStringLiteral("expense");
inline const QString income = QStringLiteral("income");
inline const QString transfer = QStringLiteral("transfer");
} // namespace TransactionTypes
