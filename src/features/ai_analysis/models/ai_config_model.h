#pragma once

#include <QMetaType>
#include <QString>

// The settings of the AI chat-completions service the user chose.
struct AiConfigModel
{
    Q_GADGET
    Q_PROPERTY(QString baseUrl MEMBER baseUrl)
    Q_PROPERTY(QString apiKey MEMBER apiKey)
    Q_PROPERTY(QString modelName MEMBER modelName)

public:
    static constexpr auto defaultModelName = "gpt-3.5-turbo";

    QString baseUrl; // ends in "/v1"; the request path is appended to it
    QString apiKey; // a credential: kept in the protected credential store, never logged
    QString modelName;

    friend bool operator==(const AiConfigModel &, const AiConfigModel &) = default;
};

Q_DECLARE_METATYPE(AiConfigModel)
