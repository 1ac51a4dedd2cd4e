#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// Tells when the local date has changed, so that a screen showing "this month" or "days left"
// draws again after midnight without waiting for new data. It wakes at the next local midnight
// by the given clock, and at least once an hour so that a clock set forward or a machine that
// slept is noticed too.
class DayChangeTimer : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit DayChangeTimer(Clock now, QObject *parent = nullptr);

    // The local date the timer last saw.
    QDate today() const { return m_today; }

Q_SIGNALS:
    void dayChanged();

private:
    void check();
    void schedule();

    Clock m_now;
    QDate m_today;
    QTimer m_timer;
};
