/*
 * Queues hash and verify jobs on a private one-thread pool and hands back futures. A place is
 * reserved on the calling thread before a job is queued, and the job itself gives it back, so the
 * count covers waiting and running jobs alike.
 */
#include "server/auth/password_worker.h"

#include "server/auth/password_hasher.h"

#include <QtConcurrent/QtConcurrentRun>

PasswordWorker::PasswordWorker(int maxQueued)
    : m_maxQueued(maxQueued)
    , m_queued(std::make_shared<std::atomic<int>>(0))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("password hashing"));
}

PasswordWorker::~PasswordWorker()
{
    m_pool.waitForDone();
}

namespace {

// Gives the reserved place in the queue back when the job ends, however it ends.
struct QueuePlace
{
    std::shared_ptr<std::atomic<int>> queued;
    ~QueuePlace() { queued->fetch_sub(1); }
};

} // namespace

bool PasswordWorker::reserve()
{
    // Adding first and checking the old value keeps two callers from taking the same last place.
    // With a limit of 8, the eighth caller sees 7 and gets in; the ninth sees 8 and undoes its
    // addition.
    if (m_queued->fetch_add(1) >= m_maxQueued) {
        m_queued->fetch_sub(1);
        return false;
    }
    return true;
}

std::optional<QFuture<QByteArray>> PasswordWorker::hash(const QString &password)
{
    if (!reserve())
        return std::nullopt;
    return QtConcurrent::run(&m_pool, [password, queued = m_queued] {
        const QueuePlace place{queued};
        return PasswordHasher::hash(password);
    });
}

std::optional<QFuture<bool>> PasswordWorker::verify(const QByteArray &storedHash, const QString &password)
{
    if (!reserve())
        return std::nullopt;
    return QtConcurrent::run(&m_pool, [storedHash, password, queued = m_queued] {
        const QueuePlace place{queued};
        if (storedHash.isEmpty()) {
            PasswordHasher::verifyAgainstDummy(password);
            return false;
        }
        return PasswordHasher::verify(storedHash, password);
    });
}
