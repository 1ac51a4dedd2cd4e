// The AI settings: stored values and defaults, the key kept in the credential store (and moved
// there from the plain preferences), and the provider that screens read them from.
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"
#include "features/ai_analysis/service/ai_service.h"

#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString defaultBaseUrl = QStringLiteral("https://api.example.com/v1");

// A credential store that cannot be reached: it reads nothing and drops writes, as the real
// one does without a keyring.
class UnreachableCredentialStore : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<> remove(QString) override { co_return; }
};

std::optional<QString> stored(PreferencesStore &preferences, const char *key)
{
    return QCoro::waitFor(preferences.getString(QString::fromLatin1(key)));
}

} // namespace

class TestAiConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshInstallationGivesTheDefaults()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);

        QCOMPARE(QCoro::waitFor(repository.getConfig()), (AiConfigModel{defaultBaseUrl, "", "gpt-3.5-turbo"}));
    }

    // Saved values come back exactly, empty texts included (a stored empty text is no default);
    // the key goes to the credential store only.
    void savedValuesComeBack_data()
    {
        QTest::addColumn<AiConfigModel>("config");
        QTest::newRow("all set, trailing slash kept")
            << AiConfigModel{"https://api.deepseek.com/v1/", "sk-1", "deepseek-chat"};
        QTest::newRow("empty texts stay empty") << AiConfigModel{"", "", ""};
    }

    void savedValuesComeBack()
    {
        QFETCH(AiConfigModel, config);
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);

        QCoro::waitFor(repository.saveConfig(config));

        QCOMPARE(QCoro::waitFor(repository.getConfig()), config);
        QCOMPARE(credentials.entries().value("ai_api_key"), config.apiKey);
        QCOMPARE(stored(preferences, "ai_api_key"), std::nullopt);
        QCOMPARE(stored(preferences, "ai_base_url"), std::optional(config.baseUrl));
    }

    // A key an earlier version left in plain text is used, moved into the credential store and
    // removed from the preferences; a later save is not overridden by it.
    void plainKeyMovesIntoTheCredentialStore()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        QCoro::waitFor(preferences.setString("ai_api_key", "sk-plain"));
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);

        QCOMPARE(QCoro::waitFor(repository.getConfig()).apiKey, QStringLiteral("sk-plain"));
        QCOMPARE(credentials.entries().value("ai_api_key"), QStringLiteral("sk-plain"));
        QCOMPARE(stored(preferences, "ai_api_key"), std::nullopt);
        QCOMPARE(QCoro::waitFor(repository.getConfig()).apiKey, QStringLiteral("sk-plain"));
    }

    void plainKeyLeftOverIsRemovedBySaving()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);
        QCoro::waitFor(preferences.setString("ai_api_key", "sk-old"));

        QCoro::waitFor(repository.saveConfig({defaultBaseUrl, "sk-new", "m"}));

        QCOMPARE(QCoro::waitFor(repository.getConfig()).apiKey, QStringLiteral("sk-new"));
    }

    // Without a reachable credential store the plain key is still used and kept, not lost.
    void plainKeyStaysWhenTheCredentialStoreIsUnreachable()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        QCoro::waitFor(preferences.setString("ai_api_key", "sk-plain"));
        UnreachableCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);

        QCOMPARE(QCoro::waitFor(repository.getConfig()).apiKey, QStringLiteral("sk-plain"));
        QCOMPARE(stored(preferences, "ai_api_key"), std::optional<QString>("sk-plain"));
    }

    // The provider loads on creation; the controller's save restarts it so screens see the
    // new settings; settings() waits for a load under way.
    void providerFollowsSavedSettings()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);
        AiService service;
        AiConfigProvider provider(repository);
        AiAnalysisController controller(provider, repository, service);

        QCOMPARE(QCoro::waitFor(provider.settings()).modelName, QStringLiteral("gpt-3.5-turbo"));
        QCOMPARE(provider.status(), ObservableState::Status::Data);

        const AiConfigModel saved{"https://llm.local/v1", "sk-2", "qwen"};
        QCoro::waitFor(controller.saveConfig(saved));
        QCOMPARE(QCoro::waitFor(provider.settings()), saved);
        QCOMPARE(provider.value(), saved);
    }

    // A settings file that cannot be read puts the provider in its error state, and a save that
    // fails leaves it with the old settings, without a restart.
    void failuresOfThePreferencesStore()
    {
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        QCoro::waitFor(preferences.setStringList("ai_model_name", {"not", "a", "text"}));
        MemoryCredentialStore credentials;
        AiConfigRepository repository(preferences, credentials, defaultBaseUrl);
        AiService service;
        AiConfigProvider provider(repository);
        AiAnalysisController controller(provider, repository, service);

        QTRY_COMPARE(provider.status(), ObservableState::Status::Error);
        QVERIFY(!provider.errorText().isEmpty());

        QCoro::waitFor(preferences.remove("ai_model_name"));
        provider.restart();
        QTRY_COMPARE(provider.status(), ObservableState::Status::Data);

        // A preferences folder that is a file: every write fails.
        QTemporaryDir other;
        const QString blocked = other.filePath("blocked");
        QFile(blocked).open(QIODevice::WriteOnly);
        PreferencesStore broken(blocked);
        AiConfigRepository brokenRepository(broken, credentials, defaultBaseUrl);
        AiAnalysisController brokenController(provider, brokenRepository, service);
        QSignalSpy restarts(&provider, &ObservableState::changed);
        QCoro::waitFor(brokenController.saveConfig({"x", "y", "z"}));
        QCOMPARE(restarts.size(), 0);
        QCOMPARE(provider.value().modelName, QStringLiteral("gpt-3.5-turbo"));
    }
};

QTEST_GUILESS_MAIN(TestAiConfig)
#include "tst_ai_config.moc"
