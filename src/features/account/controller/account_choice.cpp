#include "features/account/controller/account_choice.h"

AccountChoice::AccountChoice(ListSource<AccountModel> accounts, QObject *parent)
    : QObject(parent)
    , m_accounts(std::move(accounts))
{
    connect(m_accounts.state, &ObservableState::changed, this, &AccountChoice::follow);
    follow();
}

void AccountChoice::follow()
{
    m_ids.clear();
    m_names.clear();
    for (const AccountModel &account : m_accounts.records()) {
        if (!account.id())
            continue; // not stored yet: nothing could refer to it
        m_ids.append(*account.id());
        m_names.append(account.name());
    }
    if (m_chosenId && !m_ids.contains(*m_chosenId))
        m_chosenId.reset();
    Q_EMIT changed();
}

int AccountChoice::chosenIndex() const
{
    return m_chosenId ? int(m_ids.indexOf(*m_chosenId)) : -1;
}

void AccountChoice::choose(int index)
{
    const std::optional<qint64> chosen =
        index >= 0 && index < m_ids.size() ? std::optional(m_ids.at(index)) : std::nullopt;
    if (chosen == m_chosenId)
        return;
    m_chosenId = chosen;
    Q_EMIT changed();
}
