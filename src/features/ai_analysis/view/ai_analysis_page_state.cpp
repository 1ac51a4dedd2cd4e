/*
 * Connects the check-up screen to the report controller and the settings provider. It keeps no
 * report state itself: the getters read the controller at each call, and the controller's change
 * signal is passed on so that QML reads them again. User actions go the other way, as a finished
 * prompt or a new set of settings.
 */
#include "features/ai_analysis/view/ai_analysis_page_state.h"

#include "core/view/screen_services.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/service/analysis_prompt.h"

AiAnalysisPageState::AiAnalysisPageState(QObject *parent)
    : AiAnalysisPageState(ScreenServices<AiAnalysisPageState>::take(), parent)
{}

AiAnalysisPageState::AiAnalysisPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The services parameter has been moved from by now, so the connection goes through
    // m_services.
    connect(m_services.controller, &AiAnalysisController::changed, this, &AiAnalysisPageState::changed);
}

AiAnalysisPageState::Card AiAnalysisPageState::card() const
{
    switch (m_services.controller->status()) {
    case AiAnalysisController::Status::NoReport:
        return Card::Hint;
    case AiAnalysisController::Status::InProgress:
        return Card::InProgress;
    case AiAnalysisController::Status::Report:
        return m_services.controller->report().isEmpty() ? Card::Hint : Card::Report;
    case AiAnalysisController::Status::Failed:
        return Card::Failed;
    }
    // With no default in the switch, the compiler can warn when a new status is not handled; this
    // return covers a value outside the listed ones.
    return Card::Hint;
}

QString AiAnalysisPageState::reportText() const
{
    return m_services.controller->report();
}

QString AiAnalysisPageState::failureText() const
{
    return QStringLiteral("生成失败: ") + m_services.controller->errorText();
}

bool AiAnalysisPageState::generating() const
{
    return m_services.controller->inProgress();
}

void AiAnalysisPageState::generate()
{
    if (generating())
        return;
    // The prompt is finished text, so later changes to the lists do not reach a report already
    // under way.
    const QString prompt = buildAnalysisPrompt(m_services.currentBudgets(), m_services.currentTransactions());
    // The report belongs to the program: it goes on when the screen closes.
    m_services.controller->generateAnalysis(prompt);
}

void AiAnalysisPageState::openSettings()
{
    const AiConfigProvider *config = m_services.config;
    if (config->status() != ObservableState::Status::Data)
        return;
    const AiConfigModel &current = config->value();
    Q_EMIT settingsDialogRequested(current.baseUrl, current.apiKey, current.modelName);
}

void AiAnalysisPageState::openSettingsOnceLoaded()
{
    if (m_services.config->status() == ObservableState::Status::Data) {
        openSettings();
        return;
    }
    // The connection ends after one change. openSettings checks the status itself, so a change
    // that brings no data opens no dialog.
    connect(m_services.config, &ObservableState::changed, this, &AiAnalysisPageState::openSettings,
            Qt::SingleShotConnection);
}

void AiAnalysisPageState::saveSettings(const QString &baseUrl, const QString &apiKey, const QString &modelName)
{
    // The braces fill the fields in the order they are declared; all three are strings, so a
    // swapped pair would still compile.
    m_services.controller->saveConfig(AiConfigModel{baseUrl.trimmed(), apiKey.trimmed(), modelName.trimmed()});
}
