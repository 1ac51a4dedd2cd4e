#include "features/ai_analysis/repository/ai_config_repository.h"

#include "core/store/credential_store.h"
#include "core/store/preferences_store.h"

AiConfigRepository::AiConfigRepository(PreferencesStore &preferences, CredentialStore &credentials,
                                       QString defaultBaseUrl)
    : m_preferences(preferences)
    , m_credentials(credentials)
    , m_defaultBaseUrl(std::move(defaultBaseUrl))
{}

QCoro::Task<AiConfigModel> AiConfigRepository::getConfig()
{
    AiConfigModel config;
    const std::optional<QString> baseUrl = co_await m_preferences.getString(QString::fromLatin1(baseUrlKey));
    config.baseUrl = baseUrl.value_or(m_defaultBaseUrl);
    config.apiKey = co_await readApiKey();
    const std::optional<QString> modelName = co_await m_preferences.getString(QString::fromLatin1(modelNameKey));
    config.modelName = modelName.value_or(QString::fromLatin1(AiConfigModel::defaultModelName));
    co_return config;
}

QCoro::Task<QString> AiConfigRepository::readApiKey()
{
    const QString key = QString::fromLatin1(apiKeyKey);
    const std::optional<QString> plainKey = co_await m_preferences.getString(key);
    if (!plainKey) {
        const std::optional<QString> storedKey = co_await m_credentials.read(key);
        co_return storedKey.value_or(QString());
    }

    // The credential store drops writes when it cannot be reached, so the plain copy is only
    // removed once the key reads back from it.
    co_await m_credentials.write(key, *plainKey);
    const std::optional<QString> movedKey = co_await m_credentials.read(key);
    if (movedKey == plainKey)
        co_await m_preferences.remove(key);
    co_return *plainKey;
}

QCoro::Task<> AiConfigRepository::saveConfig(AiConfigModel config)
{
    co_await m_preferences.setString(QString::fromLatin1(baseUrlKey), config.baseUrl);
    const QString key = QString::fromLatin1(apiKeyKey);
    co_await m_credentials.write(key, config.apiKey);
    // A plain copy left by an earlier version must not come back in place of the new key.
    co_await m_preferences.remove(key);
    co_await m_preferences.setString(QString::fromLatin1(modelNameKey), config.modelName);
}
