#pragma once

#include "core/store/credential_store.h"

#include <chrono>
#include <memory>

namespace QKeychain {
class Job;
}

// Credentials in the operating system's protected storage (Windows Credential Manager, the
// Secret Service on Linux, the macOS keychain), through QtKeychain.
//
// When the storage cannot be reached (no keyring service, no D-Bus session) or does not answer
// within the time limit, the store writes one warning to the console and from then on behaves
// as empty without asking again. There is no fallback to a plain file. Values are never logged.
// The store must outlive the operations started on it.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Pennyloft"),
                                     std::chrono::milliseconds timeLimit = std::chrono::seconds(20));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    struct JobDeleter
    {
        void operator()(QKeychain::Job *job) const;
    };
    using JobHandle = std::unique_ptr<QKeychain::Job, JobDeleter>;

    // Starts the job and waits for it within the time limit. Gives the job back when it
    // succeeded; nothing when it found nothing or failed (with a warning).
    QCoro::Task<JobHandle> run(JobHandle job, QString operation);

    QString m_service;
    std::chrono::milliseconds m_timeLimit;
    bool m_unavailable = false;
};
