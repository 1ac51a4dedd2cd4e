#include "features/asset/view/data_reset_state.h"

#include "core/view/screen_services.h"

#include <optional>

namespace {

constexpr int messageMs = 4000;

} // namespace

DataResetState::DataResetState(QObject *parent)
    : DataResetState(ScreenServices<DataResetState>::take(), parent)
{}

DataResetState::DataResetState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void DataResetState::setConfirmationText(const QString &text)
{
    if (text == m_confirmationText)
        return;
    m_confirmationText = text;
    Q_EMIT changed();
}

bool DataResetState::canConfirm() const
{
    return !m_busy && m_confirmationText.trimmed() == requiredConfirmation();
}

bool DataResetState::isConnectionFailure(const AppError &error)
{
    return error.isConnectionFailure() || error.message().contains(QLatin1String("Connection reset by peer"));
}

void DataResetState::beginReset()
{
    m_confirmationText.clear();
    m_busy = false;
    Q_EMIT changed();
}

void DataResetState::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void DataResetState::confirmReset()
{
    if (!canConfirm())
        return;
    setBusy(true);
    runReset();
}

QCoro::Task<> DataResetState::runReset()
{
    QPointer<DataResetState> self(this);
    // The states are restarted even when the screen has closed meanwhile.
    const std::function<void()> restartStates = m_services.restartStates;
    std::optional<AppError> failure;
    try {
        QCoro::Task<> reset = m_services.resetAllUserData();
        co_await std::move(reset);
    } catch (const AppError &error) {
        failure = error;
    } catch (const std::exception &error) {
        failure = AppError::backend(QString::fromUtf8(error.what()));
    }
    if (!failure)
        restartStates();
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT resetEnded();
    if (!failure) {
        Q_EMIT message(QStringLiteral("所有财务数据已清空，账户已恢复初始状态"), AppContext::Tone::Success, messageMs);
        co_return;
    }
    if (isConnectionFailure(*failure))
        Q_EMIT fallbackOffered();
    else
        Q_EMIT message(QStringLiteral("清空失败: ") + failure->message(), AppContext::Tone::Error, messageMs);
}

void DataResetState::clearLocalOnly()
{
    runLocalClear();
}

QCoro::Task<> DataResetState::runLocalClear()
{
    QPointer<DataResetState> self(this);
    const std::function<void()> restartStates = m_services.restartStates;
    try {
        QCoro::Task<> clear = m_services.clearLocalCache();
        co_await std::move(clear);
    } catch (const std::exception &) {
        co_return; // a store that cannot be cleared ends the action without a message
    }
    restartStates();
    if (!self)
        co_return;
    Q_EMIT message(QStringLiteral("已清空本地离线数据与缓存，界面已重置"), AppContext::Tone::Warning, messageMs);
}

void DataResetState::signOut()
{
    QCoro::Task<> signingOut = m_services.signOut();
    Q_UNUSED(signingOut);
}
