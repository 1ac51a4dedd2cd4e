#pragma once

#include "features/ai_analysis/models/ai_config_model.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QNetworkAccessManager;

// Asks a chat-completions service for the financial check-up.
class AiService
{
public:
    static constexpr auto systemInstruction =
        "You are an expert personal finance AI assistant. Analyze the user's financial data and provide "
        "concise, actionable advice in Chinese. Use markdown.";

    AiService();
    ~AiService();

    // POSTs the prompt to <baseUrl without one trailing "/">/chat/completions and gives the
    // text at choices[0].message.content. Throws AppError: invalid argument "API Key is not
    // configured." with an empty key; backend "Failed to get AI response: <status> - <body>"
    // for a reply other than 200; connection when the service cannot be reached; format for
    // a base address that is not an absolute URL and for a reply without that text. The key
    // goes only into the Authorization header.
    QCoro::Task<QString> analyzeFinancialData(AiConfigModel config, QString prompt);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};
