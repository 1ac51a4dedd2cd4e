#include "features/transaction/services/transactions_csv.h"

#include "core/format/number_text.h"
#include "core/ledger/transaction_types.h"

#include <QHash>
#include <QStringList>

namespace {

// The type's word; a type the program does not know is written as it is.
QString typeText(const QString &type)
{
    const TransactionTypes::Style *style = TransactionTypes::styleOf(type);
    return style ? style->word : type;
}

QString quoted(QString cell)
{
    return u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QByteArray transactionsCsv(const QList<TransactionModel> &transactions, const QList<AccountModel> &accounts)
{
    // The first account with an id names it, as a search through the list in order would.
    QHash<qint64, QString> accountNames;
    for (const AccountModel &account : accounts) {
        if (account.id() && !accountNames.contains(*account.id()))
            accountNames.insert(*account.id(), account.name());
    }
    const auto accountName = [&](std::optional<qint64> id) { return id ? accountNames.value(*id) : QString(); };

    QStringList rows;
    rows.reserve(transactions.size() + 1);
    const auto addRow = [&rows](const QStringList &cells) {
        QStringList quotedCells;
        quotedCells.reserve(cells.size());
        for (const QString &cell : cells)
            quotedCells.append(quoted(cell));
        rows.append(quotedCells.join(u','));
    };

    addRow({QStringLiteral("时间"), QStringLiteral("类型"), QStringLiteral("金额"), QStringLiteral("支出账户"),
            QStringLiteral("收入账户"), QStringLiteral("分类"), QStringLiteral("备注")});
    for (const TransactionModel &transaction : transactions) {
        addRow({transaction.time().toIsoText(), typeText(transaction.type()), shortestNumberText(transaction.amount()),
                accountName(transaction.fromAccount()), accountName(transaction.toAccount()),
                transaction.category().value_or(QString()), transaction.description().value_or(QString())});
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + rows.join(u'\n').toUtf8();
}
