#pragma once

#include "core/state/list_source.h"
#include "features/account/models/account_model.h"

#include <QObject>
#include <QStringList>

#include <optional>

// The accounts a form offers in its drop-down, following the accounts collection: the
// collection itself (still loading or failed), the names in the collection's order (none when it
// holds no account), and the one the user chose. The choice is kept by the account's id, so a new list
// that moves the account keeps it chosen, and one without it clears the choice.
class AccountChoice : public QObject
{
    Q_OBJECT
public:
    // The collection's state must outlive the choice.
    explicit AccountChoice(ListSource<AccountModel> accounts, QObject *parent = nullptr);

    // The accounts collection, whose status tells whether it is still loading or failed.
    const ObservableState &collection() const { return *m_accounts.state; }
    QString errorText() const { return m_accounts.state->errorText(); }

    QStringList names() const { return m_names; }
    // The chosen entry's position in names(), or -1.
    int chosenIndex() const;
    std::optional<qint64> chosenId() const { return m_chosenId; }
    // An index outside the entries chooses none.
    void choose(int index);

Q_SIGNALS:
    // The collection's status, the names or the choice changed.
    void changed();

private:
    void follow();

    ListSource<AccountModel> m_accounts;
    QList<qint64> m_ids;
    QStringList m_names;
    std::optional<qint64> m_chosenId;
};
