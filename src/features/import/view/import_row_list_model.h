#pragma once

#include "features/import/models/import_preview.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the import preview for the table: each row's texts computed here, once per
// change, never in a delegate.
class ImportRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the import screen's state.")
public:
    enum Role
    {
        LineRole = Qt::UserRole + 1,
        TimeRole, // "2026-03-28 12:30"
        TypeRole, // "expense"
        TypeTextRole, // "支出"
        AmountRole, // "-28.00" for an expense, "+8000.00" for an income, "500.00" for a transfer
        AccountRole, // the account's name, "招商银行 → 余额宝" for a transfer, "未选账户"
        CategoryRole,
        NoteRole,
        StateRole, // "new", "duplicate", "skipped"
        StateTextRole, // "新", "重复", the reason it is skipped
        TickedRole,
        TickableRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows the preview's rows; the preview must outlive its use here (null shows none).
    void setPreview(const ImportPreview *preview);
    // The rows' texts changed (a choice was made); the number of rows stays.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The name of an account, as the rows show it.
    static QString accountName(const ImportPreview &preview, std::optional<qint64> accountId);

private:
    const ImportPreview *m_preview = nullptr;
};
