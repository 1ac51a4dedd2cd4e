#include "app/app_root.h"
#include "app/demo_data.h"
#include "app/font_setup.h"
#include "app/startup_options.h"
#include "app/window_screenshot.h"
#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/router/app_router.h"
#include "core/store/keychain_credential_store.h"
#include "core/store/memory_credential_store.h"
#include "core/view/theme_controller.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(PennyloftPlugin)

namespace {

ThemeController::Mode themeMode(StartupOptions::Theme theme)
{
    switch (theme) {
    case StartupOptions::Theme::Light:
        return ThemeController::Mode::Light;
    case StartupOptions::Theme::Dark:
        return ThemeController::Mode::Dark;
    case StartupOptions::Theme::System:
        break;
    }
    return ThemeController::Mode::System;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "pennyloft: %s\n", qPrintable(message));
}

// A screenshot is taken of a throw-away embedded backend with a freshly signed-up user, so it
// never shows (or changes) the user's own data.
QCoro::Task<> signUpThrowAwayUser(AppRoot *root)
{
    const QString email = QStringLiteral("screenshot-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    co_await root->client()->auth().signUp(email, QUuid::createUuid().toString(QUuid::Id128));
}

// Brings the backend up before the first screen; the failure's text when it cannot.
QCoro::Task<std::optional<QString>> startUp(AppRoot *root, bool withThrowAwayUser, bool withDemoData)
{
    try {
        co_await root->start();
        if (withThrowAwayUser)
            co_await signUpThrowAwayUser(root);
        if (withThrowAwayUser && withDemoData)
            co_await seedDemoData(root->container());
    } catch (const AppError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pennyloft"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PENNYLOFT_VERSION "+" PENNYLOFT_BUILD_NUMBER));

    QString error;
    const auto options = StartupOptions::parse(QGuiApplication::arguments(), &error);
    if (!options) {
        fail(error);
        return 2;
    }
    const bool screenshotMode = !options->screenshotPath.isEmpty();

    setUpApplicationFonts();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ThemeController::instance()->setMode(themeMode(options->theme));

    AppRoot::Options rootOptions;
    rootOptions.settings = AppSettings::load();
    QTemporaryDir throwAwayData;
    if (screenshotMode) {
        rootOptions.settings.backendUrl.clear();
        rootOptions.settings.updateServer.clear();
        rootOptions.dataDir = throwAwayData.path();
        rootOptions.credentials = std::make_unique<MemoryCredentialStore>();
    } else {
        rootOptions.dataDir = AppRoot::defaultDataDir();
        rootOptions.credentials = std::make_unique<KeychainCredentialStore>();
    }
    AppRoot root(std::move(rootOptions));
    if (const auto startError = QCoro::waitFor(startUp(&root, screenshotMode && options->route != u"/login", options->demoData))) {
        fail(*startError);
        return 1;
    }
    if (!options->route.isEmpty())
        root.router()->go(options->route);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/MyApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(options->windowSize);

    if (screenshotMode) {
        auto *screenshot = new WindowScreenshot(window, options->screenshotPath, options->screenshotDelayMs, &app);
        QObject::connect(screenshot, &WindowScreenshot::finished, &app, [](const QString &failure) {
            if (!failure.isEmpty())
                fail(QStringLiteral("screenshot failed: %1").arg(failure));
            QCoreApplication::exit(failure.isEmpty() ? 0 : 1);
        });
    }
    return app.exec();
}
