/*
 * Builds an AppContainer on a temporary preferences folder and in-memory credential stores, reads
 * the AI settings before anything is saved, then saves through the analysis controller and checks
 * what reaches the config provider and each store.
 */
#include "app/app_container.h"
#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"

#include <QTemporaryDir>
#include <QTest>

// The AI settings as the container wires them: the default address from the program's
// settings, the key in the credential store the program hands over, one state for everyone.
class AppContainerServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aiSettingsUseTheProgramsDefaultsAndCredentialStore()
    {
        MemoryCredentialStore sessionCredentials;
        // Separate from the client's session store, so a key found here must have come through
        // options.credentials.
        MemoryCredentialStore aiCredentials;
        BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key"), &sessionCredentials);
        QTemporaryDir dir;
        PreferencesStore store(dir.path());
        AppContainer::Options options;
        options.credentials = &aiCredentials;
        options.aiDefaultBaseUrl = QStringLiteral("https://ai.example/v1");
        // Declared last, so it is destroyed before the client, stores and folder it was built on.
        AppContainer container(&client, &store, options);

        AiConfigProvider *config = container.aiConfigProvider();
        // Compares pointers: a repeated call must give the same object, not an equal one.
        QCOMPARE(container.aiConfigProvider(), config);
        QCOMPARE(container.aiAnalysisControllerProvider(), container.aiAnalysisControllerProvider());
        const auto loaded = awaitResult(config->settings());
        QCOMPARE(std::get<0>(loaded).baseUrl, QStringLiteral("https://ai.example/v1"));
        QCOMPARE(std::get<0>(loaded).apiKey, QString());

        const AiConfigModel saved{QStringLiteral("https://other.example/v1"), QStringLiteral("sk-secret"),
                                  QStringLiteral("deepseek-chat")};
        QVERIFY(!awaitFailure(container.aiAnalysisControllerProvider()->saveConfig(saved)));
        // The save went through the controller but is read from the provider; QTRY_COMPARE runs
        // the event loop until the value arrives or the wait times out.
        QTRY_COMPARE(config->value(), saved);
        // The key is in the protected store, not among the plain preferences.
        const auto key = awaitResult(aiCredentials.read(QString::fromLatin1(AiConfigRepository::apiKeyKey)));
        QCOMPARE(std::get<0>(key), std::optional(QStringLiteral("sk-secret")));
        // The same key name is looked up in the preferences, where it must be absent, not merely
        // empty.
        const auto plain = awaitResult(store.getString(QString::fromLatin1(AiConfigRepository::apiKeyKey)));
        QVERIFY(!std::get<0>(plain).has_value());
    }
};

// Runs with a QCoreApplication, which gives the awaited tasks an event loop without a display.
QTEST_GUILESS_MAIN(AppContainerServicesTest)
#include "tst_app_container_services.moc"
