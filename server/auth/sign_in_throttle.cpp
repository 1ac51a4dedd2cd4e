/*
 * Keeps a list of failure times per key and blocks a key while enough of them lie inside the
 * window. Expired times are dropped when a key is looked at or a failure is added, so no timer is
 * needed.
 */
#include "server/auth/sign_in_throttle.h"

namespace {

// Beyond this many tracked e-mails, stale records are swept so the table cannot grow unbounded.
constexpr qsizetype SweepThreshold = 1024;

} // namespace

SignInThrottle::SignInThrottle(int attemptLimit, qint64 windowSeconds)
    : m_attemptLimit(attemptLimit)
    , m_windowSeconds(windowSeconds)
{}

void SignInThrottle::forgetOld(QList<QDateTime> &failures, const QDateTime &now) const
{
    const QDateTime cutoff = now.addSecs(-m_windowSeconds);
    // With a window of 900 seconds, a failure at 12:00:00 still counts at 12:14:59 and is gone at
    // 12:15:00.
    failures.removeIf([&cutoff](const QDateTime &at) { return at <= cutoff; });
}

bool SignInThrottle::isBlocked(const QString &email, const QDateTime &now)
{
    // A lookup with find adds no record for a key that has never failed.
    auto found = m_failures.find(email);
    if (found == m_failures.end())
        return false;
    forgetOld(*found, now);
    return found->size() >= m_attemptLimit;
}

void SignInThrottle::recordFailure(const QString &email, const QDateTime &now)
{
    if (m_failures.size() > SweepThreshold) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            forgetOld(*it, now);
            it = it->isEmpty() ? m_failures.erase(it) : std::next(it);
        }
    }
    // Taken only after the sweep, since erasing entries can invalidate references into the hash.
    QList<QDateTime> &failures = m_failures[email];
    forgetOld(failures, now);
    failures.append(now);
}

void SignInThrottle::reset(const QString &email)
{
    m_failures.remove(email);
}
