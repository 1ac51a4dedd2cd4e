/*
 * Brings the application's services up and takes them down again. The constructor only fills in
 * defaults and the preferences store; start() prepares the data folder, starts an embedded server
 * when no backend address is configured, and then builds the client, the container,
 * authentication, the router and the screen wiring on top of each other. These objects hold plain
 * pointers to earlier ones, so the destructor releases them in roughly the opposite order. start()
 * uses members after it has been suspended, so the root must stay alive until the task ends.
 */
#include "app/app_root.h"

#include "app/app_container.h"
#include "app/embedded_server.h"
#include "app/program_routes.h"
#include "app/screen_wiring.h"
#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/export_service/file_sharer.h"
#include "core/router/app_router.h"
#include "core/router/router_refresh_stream.h"
#include "core/store/credential_store.h"
#include "core/store/preferences_store.h"
#include "core/store/private_files.h"
#include "core/update_service/update_installer.h"
#include "core/update_service/update_service.h"
#include "core/view/app_context.h"
#include "core/view/quick_update_presenter.h"
#include "features/auth/controller/auth_controller.h"
#include "features/auth/repository/auth_repository.h"
#include "server/storage/database_backups.h"

#include <QDir>
#include <QStandardPaths>

// The preferences path is read from m_options because the parameter has been moved from by then.
// This relies on m_options being declared before m_preferences, since members are initialized in
// declaration order.
AppRoot::AppRoot(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_preferences(std::make_unique<PreferencesStore>(m_options.dataDir + QStringLiteral("/preferences")))
{
    // A sharer passed in by the caller is kept; the desktop one is only the default.
    if (!m_options.sharer) {
        m_options.sharer = std::make_unique<DesktopFileSharer>(
            [](const QString &text) { AppContext::instance()->showMessage(text, AppContext::Tone::Success, 6000); });
    }
    if (m_options.exportDirectory.isEmpty())
        m_options.exportDirectory = QDir::tempPath();
}

AppRoot::~AppRoot()
{
    // The screens lose their services and the router first; the states and the client go
    // before the server they talk to.
    m_screenWiring.reset();
    // The router exists only if start() got that far; otherwise there is nothing to withdraw from
    // the context.
    if (m_router)
        AppContext::instance()->setRouter(nullptr);
    AppContext::instance()->dismissNotice();
    // The refresh stream was given both the router and the client's auth object, so it goes before
    // either of them.
    delete m_refreshStream;
    delete m_router;
    m_authController.reset();
    m_authRepository.reset();
    // The container holds plain pointers to the client and the preferences store, so it must be
    // gone before the client is.
    m_container.reset();
    m_client.reset();
    m_embeddedServer.reset();
}

QString AppRoot::defaultDataDir()
{
    // Qt builds this path from the organization and application names, so they must be set before
    // the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppRoot::backendDataDir(const QString &dataDir)
{
    // The server gets a subfolder of its own, apart from the preferences: "/data" becomes
    // "/data/backend".
    return dataDir + QStringLiteral("/backend");
}

// Meant to run once for each root. A failure, such as a data folder that cannot be created, is
// thrown inside the coroutine and reaches the caller when it awaits the task.
QCoro::Task<> AppRoot::start()
{
    QUrl backendUrl(m_options.settings.backendUrl);
    QString publishableKey = m_options.settings.backendPublishableKey;

    // The snapshots and the database hold the whole ledger: the folder is the user's alone,
    // also when an earlier version made it open to others.
    if (!PrivateFiles::makeFolder(m_options.dataDir))
        throw AppError::format(
            QStringLiteral("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(m_options.dataDir)));

    if (m_options.settings.backendUrl.isEmpty()) {
        // No hosted project configured: serve our own backend on a free loopback port, on a
        // thread of its own.
        LocalServerOptions serverOptions;
        // The address and key taken from the settings above are replaced in this branch by those
        // of the embedded server.
        serverOptions.dataDir = backendDataDir(m_options.dataDir);
        serverOptions.port = 0;
        serverOptions.setAsideDamagedDatabase = m_options.setAsideDamagedDatabase;
        m_embeddedServer = std::make_unique<EmbeddedServer>(serverOptions);
        co_await m_embeddedServer->start();
        // With port 0 the system chooses the port, so the address can be asked for only after the
        // server has started.
        backendUrl = m_embeddedServer->url();
        publishableKey = m_embeddedServer->anonKey();
        // The path is empty when no database was set aside, and then nothing is reported.
        if (!m_embeddedServer->damagedDatabase().isEmpty())
            reportDamagedDatabase(m_embeddedServer->damagedDatabase(), serverOptions.dataDir);
    }

    m_client = std::make_unique<BackendClient>(backendUrl, publishableKey, m_options.credentials.get());
    AppContainer::Options containerOptions;
    containerOptions.collectionRetryInterval = m_options.collectionRetryInterval;
    containerOptions.fundQuoteHost = m_options.settings.fundQuoteHost;
    containerOptions.fundQuoteReferer = m_options.settings.fundQuoteReferer;
    // Credentials and sharer stay owned by m_options. The container gets plain pointers, which
    // hold because the destructor releases it before the members themselves are destroyed.
    containerOptions.credentials = m_options.credentials.get();
    containerOptions.aiDefaultBaseUrl = m_options.settings.aiDefaultBaseUrl;
    containerOptions.sharer = m_options.sharer.get();
    containerOptions.exportDirectory = m_options.exportDirectory;
    m_container = std::make_unique<AppContainer>(m_client.get(), m_preferences.get(), containerOptions);
    m_authRepository = std::make_unique<AuthRepository>(m_client.get());
    m_authController = std::make_unique<AuthController>(m_authRepository.get());

    // A keyring that cannot keep the session is said once, where the user looks.
    connect(&m_client->auth(), &AuthClient::sessionNotKept, this, [] {
        AppContext::instance()->showMessage(QStringLiteral("系统凭据存储不可用：本次登录不会在重启后保留"),
                                            AppContext::Tone::Warning, 6000);
    });

    // The first routing decision must already see a stored session.
    co_await m_client->restoreSession();

    AuthClient *auth = &m_client->auth();
    // The check asks the auth object for its session on each call instead of keeping an answer, so
    // signing in or out takes effect at the next routing decision.
    m_router = new AppRouter(programRoutes(), [auth] { return auth->currentSession().has_value(); });
    m_refreshStream = new RouterRefreshStream(m_router, auth);
    m_screenWiring = std::make_unique<ScreenWiring>(m_container.get(), m_authController.get());
    // The router is published only after the screen wiring exists, so a screen opened through it
    // finds its services in place.
    AppContext::instance()->setRouter(m_router);

    // Without an update server neither the installer nor the update service is created, and no
    // check is made.
    if (!m_options.settings.updateServer.isEmpty()) {
        m_updateInstaller = std::make_unique<SystemUpdateInstaller>();
        const UpdateSettings updateSettings{m_options.settings.updateServer, m_options.settings.updatePublicKeyBytes()};
        // The service receives the installer by reference, so the installer is created first and
        // kept as a member.
        m_updateService =
            std::make_unique<UpdateService>(updateSettings, UpdateEnvironment::current(), *m_updateInstaller);
        // The check runs in the background; its dialogs belong to the layout that started it.
        connect(AppContext::instance(), &AppContext::mainLayoutStarted, this, [this](QQuickItem *place) {
            // The signal may carry no item, and a presenter needs one to show its dialogs in; the
            // check is then left out.
            if (place)
                m_updateService->checkForUpdates(new QuickUpdatePresenter(place));
        });
    }
}

void AppRoot::reportDamagedDatabase(const QString &movedTo, const QString &serverDataDir)
{
    // The object is made only to ask for the backup folder that belongs to the database path.
    // serverDataDir must therefore be the backend folder, not the application's data folder above
    // it.
    const QString backups = DatabaseBackups(LocalServer::databasePath(serverDataDir)).folder();
    // Both paths go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, a "%2" inside the first path would be taken for a marker.
    AppContext::instance()->showNotice(
        QStringLiteral("本地数据库已损坏"),
        QStringLiteral(
            "启动时发现本地数据库无法读取，已把它移到：\n%1\n程序已换用一个新的空数据库，本机的离线数据没有被覆盖。"
            "\n\n要找回账本，请关闭程序后从备份恢复：\npennyloft --restore-backup <备份文件>\n备份在 %2")
            .arg(QDir::toNativeSeparators(movedTo), QDir::toNativeSeparators(backups)));
}

void AppRoot::stopEmbeddedServer()
{
    // Does nothing when a hosted backend is used or the server is already gone, and the destructor
    // may reset it again. The client is left in place but has no server to reach afterwards.
    m_embeddedServer.reset();
}
