#pragma once

#include "features/ai_analysis/models/ai_config_model.h"

#include <QCoroTask>
#include <QString>

class CredentialStore;
class PreferencesStore;

// Keeps the AI settings on this computer: the base address and the model name in the
// preferences store, the key in the protected credential store.
//
// Earlier versions kept the key in plain text under the preferences key `ai_api_key`. Such a
// key is still read; it is moved into the credential store and removed from the plain store
// once the credential store holds it (if that store cannot be reached, the plain copy stays
// and is used, rather than losing the key).
class AiConfigRepository
{
public:
    static constexpr auto baseUrlKey = "ai_base_url";
    static constexpr auto apiKeyKey = "ai_api_key";
    static constexpr auto modelNameKey = "ai_model_name";

    // defaultBaseUrl: the address used while none is stored (AppSettings::aiDefaultBaseUrl).
    AiConfigRepository(PreferencesStore &preferences, CredentialStore &credentials, QString defaultBaseUrl);

    // The stored values; a default applies only to a setting with nothing stored. Throws
    // AppError when the preferences cannot be read.
    QCoro::Task<AiConfigModel> getConfig();
    // Writes the base address, then the key, then the model name, each waited for.
    QCoro::Task<> saveConfig(AiConfigModel config);

private:
    QCoro::Task<QString> readApiKey();

    PreferencesStore &m_preferences;
    CredentialStore &m_credentials;
    QString m_defaultBaseUrl;
};
