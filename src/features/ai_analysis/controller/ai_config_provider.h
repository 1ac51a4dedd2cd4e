#pragma once

#include "core/state/observable_state.h"
#include "features/ai_analysis/models/ai_config_model.h"

#include <QCoroTask>

class AiConfigRepository;

// aiConfigProvider: the AI settings as an observable state. It loads them when it is created
// (loading, then data) and again on every restart().
class AiConfigProvider : public ObservableState
{
    Q_OBJECT
    Q_PROPERTY(AiConfigModel value READ value NOTIFY changed)

public:
    // The repository must outlive the provider.
    explicit AiConfigProvider(AiConfigRepository &repository, QObject *parent = nullptr);

    // The last settings loaded; all empty until the first load has finished.
    const AiConfigModel &value() const { return m_value; }

    void restart() override;

    // The settings once the load under way (if any) has finished. Throws AppError when that
    // load failed.
    QCoro::Task<AiConfigModel> settings();

Q_SIGNALS:
    void loadFinished();

private:
    QCoro::Task<> load(quint64 runId);

    AiConfigRepository &m_repository;
    AiConfigModel m_value;
    quint64 m_runId = 0;
    bool m_loading = false;
};
