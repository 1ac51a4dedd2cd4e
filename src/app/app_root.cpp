#include "app/app_root.h"

#include "app/app_container.h"
#include "app/embedded_server.h"
#include "app/screen_wiring.h"
#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/router/app_router.h"
#include "core/router/router_refresh_stream.h"
#include "core/store/credential_store.h"
#include "core/store/preferences_store.h"
#include "core/update_service/update_installer.h"
#include "core/update_service/update_service.h"
#include "core/view/app_context.h"
#include "core/view/quick_update_presenter.h"
#include "features/auth/controller/auth_controller.h"
#include "features/auth/repository/auth_repository.h"

#include <QStandardPaths>

AppRoot::AppRoot(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_preferences(std::make_unique<PreferencesStore>(m_options.dataDir + QStringLiteral("/preferences")))
{
}

AppRoot::~AppRoot()
{
    // The screens lose their services and the router first; the states and the client go
    // before the server they talk to.
    m_screenWiring.reset();
    if (m_router)
        AppContext::instance()->setRouter(nullptr);
    delete m_refreshStream;
    delete m_router;
    m_authController.reset();
    m_authRepository.reset();
    m_container.reset();
    m_client.reset();
    m_embeddedServer.reset();
}

QString AppRoot::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<> AppRoot::start()
{
    QUrl backendUrl(m_options.settings.backendUrl);
    QString publishableKey = m_options.settings.backendPublishableKey;

    if (m_options.settings.backendUrl.isEmpty()) {
        // No hosted project configured: serve our own backend on a free loopback port, on a
        // thread of its own.
        LocalServerOptions serverOptions;
        serverOptions.dataDir = m_options.dataDir + QStringLiteral("/backend");
        serverOptions.port = 0;
        m_embeddedServer = std::make_unique<EmbeddedServer>(serverOptions);
        co_await m_embeddedServer->start();
        backendUrl = m_embeddedServer->url();
        publishableKey = m_embeddedServer->anonKey();
    }

    m_client = std::make_unique<BackendClient>(backendUrl, publishableKey, m_options.credentials.get());
    AppContainer::Options containerOptions;
    containerOptions.collectionRetryInterval = m_options.collectionRetryInterval;
    containerOptions.fundQuoteHost = m_options.settings.fundQuoteHost;
    containerOptions.fundQuoteReferer = m_options.settings.fundQuoteReferer;
    containerOptions.credentials = m_options.credentials.get();
    containerOptions.aiDefaultBaseUrl = m_options.settings.aiDefaultBaseUrl;
    m_container = std::make_unique<AppContainer>(m_client.get(), m_preferences.get(), containerOptions);
    m_authRepository = std::make_unique<AuthRepository>(m_client.get());
    m_authController = std::make_unique<AuthController>(m_authRepository.get());

    // The first routing decision must already see a stored session.
    co_await m_client->restoreSession();

    AuthClient *auth = &m_client->auth();
    m_router = new AppRouter([auth] { return auth->currentSession().has_value(); });
    m_refreshStream = new RouterRefreshStream(m_router, auth);
    m_screenWiring = std::make_unique<ScreenWiring>(m_container.get(), m_authController.get());
    AppContext::instance()->setRouter(m_router);

    if (!m_options.settings.updateServer.isEmpty()) {
        m_updateInstaller = std::make_unique<SystemUpdateInstaller>();
        const UpdateSettings updateSettings{m_options.settings.updateServer,
                                            m_options.settings.updatePublicKeyBytes()};
        m_updateService = std::make_unique<UpdateService>(updateSettings, UpdateEnvironment::current(),
                                                          *m_updateInstaller);
        // The check runs in the background; its dialogs belong to the layout that started it.
        connect(AppContext::instance(), &AppContext::mainLayoutStarted, this, [this](QQuickItem *place) {
            if (place)
                m_updateService->checkForUpdates(new QuickUpdatePresenter(place));
        });
    }
}

void AppRoot::stopEmbeddedServer()
{
    m_embeddedServer.reset();
}
