#include "features/ai_analysis/controller/ai_analysis_controller.h"

#include "core/errors/app_error.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"
#include "features/ai_analysis/service/ai_service.h"

AiAnalysisController::AiAnalysisController(AiConfigProvider &config, AiConfigRepository &repository, AiService &service,
                                           QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_repository(repository)
    , m_service(service)
{}

void AiAnalysisController::setState(Status status, QString report, QString errorText)
{
    m_status = status;
    m_report = std::move(report);
    m_errorText = std::move(errorText);
    Q_EMIT changed();
}

QCoro::Task<> AiAnalysisController::generateAnalysis(QString prompt)
{
    const quint64 runId = ++m_runId;
    setState(Status::InProgress, {}, {});
    try {
        const AiConfigModel settings = co_await m_config.settings();
        QString report = co_await m_service.analyzeFinancialData(settings, prompt);
        if (runId == m_runId)
            setState(Status::Report, std::move(report), {});
    } catch (const AppError &error) {
        const bool refusedByService =
            error.kind() == AppError::Kind::InvalidArgument || error.kind() == AppError::Kind::Backend;
        if (runId == m_runId)
            setState(Status::Failed, {},
                     refusedByService ? QStringLiteral("Exception: ") + error.message() : error.message());
    }
}

QCoro::Task<> AiAnalysisController::saveConfig(AiConfigModel config)
{
    try {
        co_await m_repository.saveConfig(std::move(config));
    } catch (const AppError &) {
        co_return; // the dialog that asked has closed; the provider keeps the old settings
    }
    m_config.restart();
}
