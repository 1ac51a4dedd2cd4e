/*
 * Keeps a picked day inside a range and the shown month inside the months that range touches.
 * begin() sets the range, the choice and the month together; show() and select() then move within
 * it. The shown month is held as its first day, so months compare as plain dates. Whatever changes
 * the state emits the one signal changed(), which refreshes every property.
 */
#include "core/view/date_picker_state.h"

#include "core/time/date_text.h"

QDate DatePickerState::clampedDate(QDate date, QDate earliest, QDate latest)
{
    if (date < earliest)
        return earliest;
    if (date > latest)
        return latest;
    return date;
}

void DatePickerState::begin(const QString &initial, const QString &earliest, const QString &latest)
{
    const QDate first = QDate::fromString(earliest, Qt::ISODate);
    const QDate last = QDate::fromString(latest, Qt::ISODate);
    const QDate wanted = QDate::fromString(initial, Qt::ISODate);
    // All three texts are checked before a member is written, so a bad text or a reversed range
    // cannot leave a half-set state.
    if (!first.isValid() || !last.isValid() || !wanted.isValid() || last < first)
        return;
    m_earliest = first;
    m_latest = last;
    m_selected = clampedDate(wanted, first, last);
    m_shown = DateText::firstOfMonth(m_selected);
    Q_EMIT changed();
}

QString DatePickerState::shownMonthText() const
{
    if (!m_shown.isValid())
        return {};
    return DateText::monthTitle(m_shown);
}

bool DatePickerState::canShowPreviousMonth() const
{
    return m_shown.isValid() && m_shown > DateText::firstOfMonth(m_earliest);
}

bool DatePickerState::canShowNextMonth() const
{
    return m_shown.isValid() && m_shown < DateText::firstOfMonth(m_latest);
}

QVariantList DatePickerState::years() const
{
    QVariantList years;
    if (!m_shown.isValid())
        return years;
    for (int year = m_earliest.year(); year <= m_latest.year(); ++year)
        years.append(year);
    return years;
}

QString DatePickerState::selectedText() const
{
    static const QStringList weekdays{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                      QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                      QStringLiteral("周日")};
    if (!m_selected.isValid())
        return {};
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, hence the minus 1: a Saturday is 6 and
    // reads entry 5.
    return QStringLiteral("%1年%2月%3日 %4")
        .arg(m_selected.year())
        .arg(m_selected.month())
        .arg(m_selected.day())
        .arg(weekdays.at(m_selected.dayOfWeek() - 1));
}

void DatePickerState::show(QDate month)
{
    // Clamps by month, not by day. With a range ending 2026-08-10, showYear(2026) from December
    // asks for 2026-12-01 and gets 2026-08-01.
    const QDate clamped = clampedDate(month, DateText::firstOfMonth(m_earliest), DateText::firstOfMonth(m_latest));
    if (clamped == m_shown)
        return;
    m_shown = clamped;
    Q_EMIT changed();
}

void DatePickerState::showPreviousMonth()
{
    if (canShowPreviousMonth())
        show(m_shown.addMonths(-1));
}

void DatePickerState::showNextMonth()
{
    if (canShowNextMonth())
        show(m_shown.addMonths(1));
}

void DatePickerState::showYear(int year)
{
    if (m_shown.isValid())
        show(QDate(year, m_shown.month(), 1));
}

bool DatePickerState::isSelectable(int year, int month, int day) const
{
    const QDate date(year, month, day);
    // A day the month lacks, such as 30 February, makes an invalid QDate and is refused.
    return date.isValid() && m_earliest.isValid() && date >= m_earliest && date <= m_latest;
}

void DatePickerState::select(int year, int month, int day)
{
    if (!isSelectable(year, month, day))
        return;
    m_selected = QDate(year, month, day);
    m_shown = DateText::firstOfMonth(m_selected);
    Q_EMIT changed();
}
