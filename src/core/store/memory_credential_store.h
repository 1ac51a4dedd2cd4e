#pragma once

#include "core/store/credential_store.h"

#include <QHash>

// A credential store that keeps everything in memory, for tests. It starts empty, or with the
// entries given, and forgets them when it is destroyed.
class MemoryCredentialStore : public CredentialStore
{
public:
    explicit MemoryCredentialStore(QHash<QString, QString> entries = {});

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // What the store holds now, for tests to inspect without awaiting.
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};
