#include "core/store/keychain_credential_store.h"

#include "core/async/signal_wait.h"
#include "core/logging/log_categories.h"

#include <QDebug>

#include <qt6keychain/keychain.h>

namespace {

// Errors that say the storage as a whole cannot be used, rather than that one entry failed.
bool meansUnavailable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
        error == QKeychain::OtherError;
}

} // namespace

void KeychainCredentialStore::JobDeleter::operator()(QKeychain::Job *job) const
{
    job->deleteLater();
}

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service))
    , m_timeLimit(timeLimit)
{}

QCoro::Task<KeychainCredentialStore::JobHandle> KeychainCredentialStore::run(JobHandle job, QString operation)
{
    // The job is deleted by its handle (or, once abandoned, by itself), never behind our back.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    SignalWait finished(job.get(), &QKeychain::Job::finished, m_timeLimit);
    job->start();
    const bool answered = co_await finished;

    if (!answered) {
        // QtKeychain runs its jobs one after another, so a storage that hangs would hold up
        // every later job as well: stop asking it. The job cleans up if it ever finishes.
        QKeychain::Job *abandoned = job.release();
        QObject::connect(abandoned, &QKeychain::Job::finished, abandoned, &QObject::deleteLater);
        if (!m_unavailable) {
            qCWarning(lcStore).noquote() << QStringLiteral("凭据存储不可用: %1 没有在 %2 秒内完成")
                                                .arg(operation)
                                                .arg(m_timeLimit.count() / 1000.0);
        }
        m_unavailable = true;
        co_return JobHandle{};
    }

    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        co_return job;
    if (error == QKeychain::EntryNotFound)
        co_return JobHandle{};
    if (meansUnavailable(error)) {
        if (!m_unavailable)
            qCWarning(lcStore).noquote() << QStringLiteral("凭据存储不可用: %1").arg(job->errorString());
        m_unavailable = true;
    } else {
        qCWarning(lcStore).noquote() << QStringLiteral("凭据存储: %1 失败: %2").arg(operation, job->errorString());
    }
    co_return JobHandle{};
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    if (m_unavailable)
        co_return std::nullopt;
    JobHandle job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    const JobHandle done = co_await run(std::move(job), QStringLiteral("读取 %1").arg(key));
    if (!done)
        co_return std::nullopt;
    co_return static_cast<QKeychain::ReadPasswordJob *>(done.get())->textData();
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString value)
{
    if (m_unavailable)
        co_return false;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobHandle done = co_await run(JobHandle(job), QStringLiteral("保存 %1").arg(key));
    co_return bool(done);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    if (m_unavailable)
        co_return;
    JobHandle job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await run(std::move(job), QStringLiteral("删除 %1").arg(key));
}
