#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Slows down password guessing: once an e-mail has collected `attemptLimit` failed sign-ins
// within the window, further attempts for it are refused until the oldest failure leaves the
// window. A successful sign-in clears the e-mail's record.
class SignInThrottle
{
public:
    SignInThrottle(int attemptLimit, qint64 windowSeconds);

    bool isBlocked(const QString &email, const QDateTime &now);
    void recordFailure(const QString &email, const QDateTime &now);
    void reset(const QString &email);

private:
    void forgetOld(QList<QDateTime> &failures, const QDateTime &now) const;

    int m_attemptLimit;
    qint64 m_windowSeconds;
    QHash<QString, QList<QDateTime>> m_failures;
};
