#pragma once

#include "core/view/row_list_model.h"
#include "features/cashback/models/cashback_model.h"

#include <QtQml/qqmlregistration.h>

// One row of the cashback list: the record and what the row shows of it.
struct CashbackRow
{
    // The row of a record; `position` is its place in the collection.
    CashbackRow(CashbackModel record, qsizetype position);

    qint64 key; // the record's id; for a record without one, below 0 by its position
    CashbackModel cashback;
    QString title; // "来自支出单号 #41 的返现"
    QString timeText; // the local time, "2026-08-02 09:30"
    QString amountText; // "+ 3.00"

    // Only a stored record can be deleted.
    bool deletable() const { return cashback.id().has_value(); }
};

// The rows of the cashback list in the collection's order (newest first).
class CashbackRowListModel : public RowListModel<CashbackRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the cashback dashboard's state.")
public:
    enum Role
    {
        TitleRole = Qt::UserRole + 1,
        TimeTextRole,
        AmountTextRole,
        DeletableRole
    };

    using RowListModel::RowListModel;

    void setCashbacks(QList<CashbackRow> rows) { setRows(std::move(rows)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
