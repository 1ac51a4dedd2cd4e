#include "core/store/memory_credential_store.h"

MemoryCredentialStore::MemoryCredentialStore(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
{}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<bool> MemoryCredentialStore::write(QString key, QString value)
{
    m_entries.insert(key, value);
    co_return true;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key)
{
    m_entries.remove(key);
    co_return;
}
