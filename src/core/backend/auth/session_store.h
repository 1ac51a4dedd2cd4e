#pragma once

#include "core/backend/auth/session.h"

#include <QCoroTask>

#include <optional>

class CredentialStore;

// Keeps the session in the credential store under "pennyloft_session".
class SessionStore
{
public:
    explicit SessionStore(CredentialStore *credentials);

    // The stored session; nothing when none is stored or it cannot be read (logged as a warning).
    QCoro::Task<std::optional<Session>> load();
    // False when the credential store could not keep it.
    QCoro::Task<bool> save(Session session);
    QCoro::Task<> clear();

private:
    CredentialStore *m_credentials;
};
