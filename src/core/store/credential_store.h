#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Protected storage for credentials (the sign-in session, the AI service key).
// The program uses the operating system's store; tests use an in-memory one.
// A store that cannot be reached logs a warning and behaves as empty: reads give nothing,
// writes and removals are dropped. It never throws; write() says whether the value was kept.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True once the value is stored; false when the store dropped it (already logged).
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
