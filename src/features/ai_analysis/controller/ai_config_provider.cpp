#include "features/ai_analysis/controller/ai_config_provider.h"

#include "core/async/signal_wait.h"
#include "core/errors/app_error.h"
#include "features/ai_analysis/repository/ai_config_repository.h"

AiConfigProvider::AiConfigProvider(AiConfigRepository &repository, QObject *parent)
    : ObservableState(parent)
    , m_repository(repository)
{
    restart();
}

void AiConfigProvider::restart()
{
    m_loading = true;
    load(++m_runId);
}

QCoro::Task<> AiConfigProvider::load(quint64 runId)
{
    // A newer restart supersedes this load; only the newest one may set the value.
    try {
        AiConfigModel config = co_await m_repository.getConfig();
        if (runId != m_runId)
            co_return;
        m_value = std::move(config);
        m_loading = false;
        markData();
    } catch (const AppError &error) {
        if (runId != m_runId)
            co_return;
        m_loading = false;
        markError(error.message());
    }
    Q_EMIT loadFinished();
}

QCoro::Task<AiConfigModel> AiConfigProvider::settings()
{
    while (m_loading) {
        SignalWait loaded(this, &AiConfigProvider::loadFinished);
        co_await loaded;
    }
    if (status() == Status::Error)
        throw AppError::format(errorText());
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty
    // the member.
    const AiConfigModel current = m_value;
    co_return current;
}
