/*
 * Words the newest backup for the user and runs its restore, one at a time. restore() raises the
 * busy flag, which also blocks startEmpty(), and hands over to the coroutine runRestore(). That
 * ends in restored(), or in an error text with the flag lowered so that another try is possible.
 */
#include "core/view/database_recovery_state.h"

#include "core/errors/app_error.h"
#include "core/time/date_text.h"

#include <QPointer>

DatabaseRecoveryState::DatabaseRecoveryState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

QString DatabaseRecoveryState::backupText() const
{
    const QString when = m_services.backupTimeKnown ? DateText::minute(m_services.backupTakenAt)
                                                    : DateText::day(m_services.backupTakenAt.date());
    return QStringLiteral("最新备份：%1，共 %2 笔交易").arg(when).arg(m_services.backupTransactions);
}

void DatabaseRecoveryState::restore()
{
    if (m_busy)
        return;
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    runRestore();
}

QCoro::Task<> DatabaseRecoveryState::runRestore()
{
    // This object can be destroyed while the restore is awaited, so the guard is tested before
    // members are touched again.
    QPointer<DatabaseRecoveryState> self(this);
    try {
        QCoro::Task<> restoring = m_services.restore();
        co_await std::move(restoring);
    } catch (const AppError &error) {
        if (!self)
            co_return;
        m_busy = false;
        m_errorText = QStringLiteral("恢复没有成功：") + error.message();
        Q_EMIT changed();
        co_return;
    }
    if (self)
        Q_EMIT restored(); // still busy: the program starts again
}

void DatabaseRecoveryState::startEmpty()
{
    if (!m_busy)
        Q_EMIT startEmptyChosen();
}
