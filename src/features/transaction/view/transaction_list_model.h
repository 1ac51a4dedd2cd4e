#pragma once

#include "features/transaction/view/transaction_list_layout.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the transaction list for a ListView: day headers and cards, one flat list.
class TransactionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the transaction list's state.")

public:
    enum Role
    {
        HeaderRole = Qt::UserRole + 1,
        DateRole,
        TotalsRole,
        TitleRole,
        TimeRole,
        AccountRole,
        AmountRole,
        TypeRole, // the type the card is drawn as (TransactionTypes::shownStyleOf)
        IconRole,
        CashbackRole,
    };

    explicit TransactionListModel(QObject *parent = nullptr);

    // Another filter resets the rows (the list starts again from the top). New data under the
    // same filter changes only the rows that differ, so the list keeps its place, and a tap
    // that is under way is not lost.
    void setLayout(TransactionListLayout layout);
    const TransactionListLayout &layout() const { return m_layout; }
    // The transaction of a card row, or none for a header or a row that does not exist.
    const TransactionModel *transactionAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // What a row stands for: a day, or a transaction by its id.
    struct RowKey
    {
        bool header = false;
        qint64 value = 0;
        bool operator==(const RowKey &) const = default;
    };
    static RowKey keyOf(const TransactionListLayout &layout, qsizetype row);
    void updateRows(TransactionListLayout layout);

    TransactionListLayout m_layout;
};
