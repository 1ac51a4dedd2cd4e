#pragma once

#include <QList>
#include <QString>

// The values of TransactionModel::type(), and how each type is named, drawn and signed wherever
// a transaction is shown or written out: the one table for the screens (through the QML type
// LedgerTypes), the list cards, the import preview and the CSV export. Their colours belong to
// the theme (ThemePalette::typeColor).
namespace TransactionTypes {

inline const QString expense = QStringLiteral("expense");
inline const QString income = QStringLiteral("income");
inline const QString transfer = QStringLiteral("transfer");

struct Style
{
    QString type;
    QString word; // "支出", "收入", "转账"
    QString icon; // the Material icon of its list cards
    // Written before a listed amount: "-" for an expense and for a transfer (money leaving the
    // account it is listed from), "+" for an income.
    QString sign;
};

// Expense, income and transfer, in the order the screens offer them.
const QList<Style> &styles();

// The style of a type; null for a text that is not one of the three.
const Style *styleOf(const QString &type);

// The style a list shows a transaction in: its type's, or an income's for a text that is not
// one of the three (a type the program does not know is drawn as money coming in).
const Style &shownStyleOf(const QString &type);

} // namespace TransactionTypes
