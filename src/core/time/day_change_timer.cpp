/*
 * Compares the clock's date with the last one seen whenever a single-shot timer fires, emits on a
 * difference and rearms the timer after each check.
 */
#include "core/time/day_change_timer.h"

#include <algorithm>
#include <chrono>

namespace {

// Wakes a little after midnight, so that the clock reads the new date when asked.
constexpr qint64 kAfterMidnightMs = 50;
constexpr qint64 kLongestSleepMs = 60 * 60 * 1000;

} // namespace

// m_today is read through m_now, so m_now has to stay declared before it.
DayChangeTimer::DayChangeTimer(Clock now, QObject *parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_today(m_now().date())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DayChangeTimer::check);
    schedule();
}

void DayChangeTimer::check()
{
    const QDate today = m_now().date();
    if (today != m_today) {
        // Stored before the signal, so a slot that asks today() already gets the new date.
        m_today = today;
        Q_EMIT dayChanged();
    }
    schedule();
}

void DayChangeTimer::schedule()
{
    const QDateTime now = m_now();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    const qint64 untilMidnight = now.msecsTo(midnight) + kAfterMidnightMs;
    // At 23:30 this sleeps 30 minutes and 50 ms; at 12:00 the upper bound cuts twelve hours to
    // one.
    m_timer.start(std::chrono::milliseconds(std::clamp<qint64>(untilMidnight, kAfterMidnightMs, kLongestSleepMs)));
}
