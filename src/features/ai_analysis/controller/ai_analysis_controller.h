#pragma once

#include "features/ai_analysis/models/ai_config_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class AiConfigProvider;
class AiConfigRepository;
class AiService;

// The AI check-up report as an operation state: no report yet, in progress, a report text,
// or failed with an error text. Lives as long as the program, so a report stays visible when
// its screen is left and opened again.
class AiAnalysisController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY changed)
    Q_PROPERTY(QString report READ report NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    enum class Status
    {
        NoReport,
        InProgress,
        Report,
        Failed
    };
    Q_ENUM(Status)

    // All three must outlive the controller.
    AiAnalysisController(AiConfigProvider &config, AiConfigRepository &repository, AiService &service,
                         QObject *parent = nullptr);

    Status status() const { return m_status; }
    bool inProgress() const { return m_status == Status::InProgress; }
    QString report() const { return m_report; }
    // The failure as the report card shows it after "生成失败: ". The service's own refusals
    // (no key, an error reply) read "Exception: " and the message; other failures (no
    // network, an unexpected reply) their message alone.
    QString errorText() const { return m_errorText; }

    // Asks the service for a report on the prompt with the current settings. The previous
    // report or error stays until this starts; when several run, the last started one wins.
    QCoro::Task<> generateAnalysis(QString prompt);

    // Saves the settings and then restarts aiConfigProvider. A failure to save is dropped
    // (the dialog that asked has closed) and the provider keeps the old settings.
    QCoro::Task<> saveConfig(AiConfigModel config);

Q_SIGNALS:
    void changed();

private:
    void setState(Status status, QString report, QString errorText);

    AiConfigProvider &m_config;
    AiConfigRepository &m_repository;
    AiService &m_service;
    Status m_status = Status::NoReport;
    QString m_report;
    QString m_errorText;
    quint64 m_runId = 0;
};
