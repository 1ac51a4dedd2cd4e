#pragma once

#include "core/config/app_settings.h"
#include "core/export_service/file_sharer.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class AppContainer;
class AppRouter;
class AuthController;
class AuthRepository;
class BackendClient;
class CredentialStore;
class EmbeddedServer;
class PreferencesStore;
class UpdateInstaller;
class UpdateService;
class RouterRefreshStream;
class ScreenWiring;

// The composition root: everything the program is made of, wired together once at start-up —
// the preferences store, the backend (the embedded local server unless the settings name a
// hosted project), the one backend client, the application's states and repositories, the
// router, the services of the screens' state classes and the QML context (AppContext), and the
// update check that runs each time the main layout appears. Only one root may be started at a
// time: the screens' services and the QML context are the program's.
class AppRoot : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // An empty updateServer turns the update check off (tests, screenshots).
        AppSettings settings;
        // Where the preferences and the embedded backend's data live.
        QString dataDir;
        // The embedded backend moves a damaged database aside and starts a new one; false:
        // start() fails instead, and embeddedServer()->databaseFoundDamaged() says why, so
        // that the program can offer a backup first (DatabaseRecovery).
        bool setAsideDamagedDatabase = true;
        // The session's protected storage.
        std::unique_ptr<CredentialStore> credentials;
        std::chrono::milliseconds collectionRetryInterval = std::chrono::seconds(10);
        // How exported files reach the user: shown in the file manager unless a test gives
        // its own; and where they are written: the system's temporary folder unless given.
        std::unique_ptr<FileSharer> sharer;
        QString exportDirectory;
    };

    explicit AppRoot(Options options, QObject *parent = nullptr);
    ~AppRoot() override;

    // Starts the embedded backend if there is one, makes the stored session current, sets up
    // the router and hands the screens their services. Throws AppError when the embedded
    // backend cannot start.
    QCoro::Task<> start();

    BackendClient *client() const { return m_client.get(); }
    AppContainer *container() const { return m_container.get(); }
    AppRouter *router() const { return m_router; }
    AuthController *authController() const { return m_authController.get(); }
    PreferencesStore *preferences() const { return m_preferences.get(); }
    EmbeddedServer *embeddedServer() const { return m_embeddedServer.get(); }
    // Shuts the embedded backend down, so that tests meet a backend that cannot be reached.
    void stopEmbeddedServer();
    const AppSettings &settings() const { return m_options.settings; }

    // The program's default data folder, and the embedded backend's folder inside a data folder.
    static QString defaultDataDir();
    static QString backendDataDir(const QString &dataDir);

private:
    // Says in the window that the database was damaged, where it went and how to get the
    // ledger back.
    static void reportDamagedDatabase(const QString &movedTo, const QString &serverDataDir);

    Options m_options;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<EmbeddedServer> m_embeddedServer;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<AuthController> m_authController;
    AppRouter *m_router = nullptr;
    RouterRefreshStream *m_refreshStream = nullptr;
    std::unique_ptr<ScreenWiring> m_screenWiring;
    std::unique_ptr<UpdateInstaller> m_updateInstaller;
    std::unique_ptr<UpdateService> m_updateService;
};
