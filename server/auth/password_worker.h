#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

// Runs password hashing off the server's thread, on one worker with a bounded queue: an
// argon2id hash takes tens of milliseconds and 64 MiB, so a burst of sign-ins waits its turn
// there instead of stalling every other request, and memory stays bounded. When the queue is
// full the caller is told at once (nothing), to answer 429 rather than wait.
class PasswordWorker
{
public:
    explicit PasswordWorker(int maxQueued);
    ~PasswordWorker(); // waits for the work already started

    std::optional<QFuture<QByteArray>> hash(const QString &password);
    // Against a stored hash; with an empty one, against a dummy so that an unknown e-mail
    // costs as much time as a wrong password (and is never a match).
    std::optional<QFuture<bool>> verify(const QByteArray &storedHash, const QString &password);

private:
    bool reserve();

    int m_maxQueued;
    std::shared_ptr<std::atomic<int>> m_queued;
    QThreadPool m_pool;
};
