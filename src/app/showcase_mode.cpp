#include "app/showcase_mode.h"

#include "app/demo_data.h"
#include "app/window_place_keeper.h"
#include "app/window_screenshot.h"
#include "core/backend/backend_client.h"
#include "core/store/keychain_credential_store.h"
#include "core/store/memory_credential_store.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

ShowcaseMode::ShowcaseMode(const StartupOptions &options)
    : m_options(options)
{}

QString ShowcaseMode::dataFolder() const
{
    return active() ? m_throwAwayData.path() : AppRoot::defaultDataDir();
}

void ShowcaseMode::adjust(AppRoot::Options &rootOptions) const
{
    if (!active()) {
        rootOptions.credentials = std::make_unique<KeychainCredentialStore>();
        return;
    }
    rootOptions.settings.backendUrl.clear();
    rootOptions.settings.updateServer.clear();
    rootOptions.credentials = std::make_unique<MemoryCredentialStore>();
}

std::optional<QString> ShowcaseMode::startStandIns()
{
    if (m_options.demoAi.isEmpty())
        return std::nullopt;
    if (!m_demoAi.listen())
        return QStringLiteral("the stand-in AI service could not listen on 127.0.0.1");
    m_demoAiBaseUrl = m_options.demoAi == QLatin1String("slow") ? m_demoAi.slowBaseUrl() : m_demoAi.reportBaseUrl();
    return std::nullopt;
}

QCoro::Task<> ShowcaseMode::prepare(AppRoot *root)
{
    // The sign-in screen is shown as a new user sees it: nobody signed in.
    if (!active() || m_options.route == QLatin1String("/login"))
        co_return;
    const QString email =
        QStringLiteral("screenshot-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    co_await root->client()->auth().signUp(email, QUuid::createUuid().toString(QUuid::Id128));
    if (m_options.demoData)
        co_await seedDemoData(root->container(), root->client());
    if (!m_demoAiBaseUrl.isEmpty())
        co_await useDemoAiService(root->container(), m_demoAiBaseUrl);
}

void ShowcaseMode::show(WindowPlaceKeeper &placeKeeper) const
{
    if (active())
        placeKeeper.showWithSize(m_options.windowSize.value_or(WindowPlace::preferredSize));
    else if (m_options.windowSize)
        placeKeeper.showWithSize(*m_options.windowSize);
    else
        placeKeeper.restoreAndShow();
}

void ShowcaseMode::captureWhenSettled(QQuickWindow *window, QCoreApplication *app) const
{
    if (!active())
        return;
    auto *screenshot = new WindowScreenshot(window, m_options.screenshotPath, m_options.screenshotDelayMs, app);
    QObject::connect(screenshot, &WindowScreenshot::finished, app, [](const QString &failure) {
        if (!failure.isEmpty())
            std::fprintf(stderr, "pennyloft: screenshot failed: %s\n", qPrintable(failure));
        QCoreApplication::exit(failure.isEmpty() ? 0 : 1);
    });
}
