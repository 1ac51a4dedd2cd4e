#pragma once

#include "features/account/models/account_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rows of the account picker sheet: the accounts as they were when the sheet opened,
// narrowed by the search text, each with its marks for the side the sheet serves.
class AccountPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the entry screen's state.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool fromSide READ fromSide NOTIFY changed)
    Q_PROPERTY(bool showSearch READ showSearch NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool hasAccounts READ hasAccounts NOTIFY changed)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY changed)

public:
    enum class Side
    {
        From,
        To
    };
    enum Role
    {
        AccountIdRole = Qt::UserRole + 1,
        NameRole,
        DetailRole,
        ChosenRole,
        OtherSideTextRole
    };

    explicit AccountPickerModel(QObject *parent = nullptr);

    // Fills the sheet for one side; the search text starts empty.
    void open(QList<AccountModel> accounts, QString type, Side side, std::optional<qint64> fromAccountId,
              std::optional<qint64> toAccountId);

    Side side() const { return m_side; }
    bool fromSide() const { return m_side == Side::From; }
    QString title() const;
    QString countText() const;
    bool showSearch() const { return m_accounts.size() > 5; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool hasAccounts() const { return !m_accounts.isEmpty(); }
    bool noMatch() const { return hasAccounts() && m_rows.isEmpty(); }

    // The id of the account shown in this row, or none for a row that does not exist.
    std::optional<qint64> accountIdAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    void filter();
    std::optional<qint64> chosenId() const;
    std::optional<qint64> otherSideId() const;

    QList<AccountModel> m_accounts;
    QList<qsizetype> m_rows; // indexes into m_accounts
    QString m_type;
    Side m_side = Side::From;
    std::optional<qint64> m_fromAccountId;
    std::optional<qint64> m_toAccountId;
    QString m_searchText;
};
