#include "app/app_container.h"
#include "app/app_root.h"
#include "app/database_recovery.h"
#include "app/demo_ai_service.h"
#include "app/demo_data.h"
#include "app/embedded_server.h"
#include "app/font_setup.h"
#include "app/memory_tuning.h"
#include "app/restore_backup_command.h"
#include "app/startup_failure.h"
#include "app/startup_options.h"
#include "app/startup_report.h"
#include "app/startup_timing.h"
#include "app/window_place_keeper.h"
#include "app/window_screenshot.h"
#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/router/app_router.h"
#include "core/store/keychain_credential_store.h"
#include "core/store/memory_credential_store.h"
#include "core/view/theme_controller.h"
#include "features/import/command/import_preview_command.h"
#include "server/shutdown_signals.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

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
    const QString email =
        QStringLiteral("screenshot-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    co_await root->client()->auth().signUp(email, QUuid::createUuid().toString(QUuid::Id128));
}

// Brings the backend up before the first screen; the failure's text when it cannot.
// demoAiBaseUrl: where the throw-away user's AI settings point, when not empty.
QCoro::Task<std::optional<QString>> startUp(AppRoot *root, bool withThrowAwayUser, bool withDemoData,
                                            QUrl demoAiBaseUrl)
{
    try {
        co_await root->start();
        if (withThrowAwayUser)
            co_await signUpThrowAwayUser(root);
        if (withThrowAwayUser && withDemoData)
            co_await seedDemoData(root->container(), root->client());
        if (withThrowAwayUser && !demoAiBaseUrl.isEmpty())
            co_await useDemoAiService(root->container(), demoAiBaseUrl);
    } catch (const AppError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// Help, the version, restoring a backup and previewing a bill, which need no window and so no
// display.
int runWithoutWindow(int &argc, char **argv, const StartupOptions &options)
{
    QCoreApplication app(argc, argv);
    switch (options.request) {
    case StartupOptions::Request::Help:
        std::fputs(qPrintable(StartupOptions::helpText()), stdout);
        return 0;
    case StartupOptions::Request::Version:
        std::fputs(qPrintable(StartupOptions::versionText()), stdout);
        return 0;
    case StartupOptions::Request::RestoreBackup:
        return restoreBackupCommand(options.backupPath, AppRoot::defaultDataDir());
    case StartupOptions::Request::ImportPreview:
        return ImportPreviewCommand::run(options.billPath, stdout, stderr);
    case StartupOptions::Request::Window:
        break;
    }
    return 2;
}

// A failure that ends the program: on the console, and, unless a screenshot is being taken, in
// a window of its own, since a user who started the program from the desktop sees no console.
int failAtStart(QGuiApplication &app, const QString &reason, const QString &dataFolder, bool screenshotMode)
{
    fail(reason);
    if (screenshotMode)
        return 1;
    QQmlEngine engine;
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);
    const std::unique_ptr<QQuickWindow> window(openStartupFailure(engine, reason, dataFolder));
    if (window)
        app.exec();
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const auto reportOrigin = StartupTiming::requestedOrigin();
    tuneMemoryAllocator();
    QCoreApplication::setApplicationName(QStringLiteral("Pennyloft"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PENNYLOFT_VERSION "+" PENNYLOFT_BUILD_NUMBER));

    // The command line is read before the window toolkit starts, so that what needs no window
    // works without a display; once the toolkit has taken its own options, again.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    auto options = StartupOptions::parse(arguments, &error, false);
    if (!options) {
        fail(error);
        return 2;
    }
    if (options->request != StartupOptions::Request::Window)
        return runWithoutWindow(argc, argv, *options);

    QGuiApplication app(argc, argv);
    // Desktops match the window to the installed desktop entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.pennyloft.Pennyloft"));
    QIcon icon;
    for (const int size : {32, 64, 256})
        icon.addFile(QStringLiteral(":/icons/pennyloft-%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    options = StartupOptions::parse(QGuiApplication::arguments(), &error, true);
    if (!options) {
        fail(error);
        return 2;
    }
    const bool screenshotMode = !options->screenshotPath.isEmpty();
    // Asked to stop (the session ends, Ctrl+C), the program quits as if closed: the embedded
    // backend closes its database cleanly.
    quitOnShutdownSignals();

    setUpApplicationFonts();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ThemeController::instance()->setMode(themeMode(options->theme));

    QTemporaryDir throwAwayData;
    const QString dataFolder = screenshotMode ? throwAwayData.path() : AppRoot::defaultDataDir();
    // A damaged database stops the first start when a backup can replace it (below).
    const auto makeRoot = [&](bool setAsideDamagedDatabase) {
        AppRoot::Options rootOptions;
        rootOptions.settings = AppSettings::load();
        rootOptions.dataDir = dataFolder;
        rootOptions.setAsideDamagedDatabase = setAsideDamagedDatabase;
        if (screenshotMode) {
            rootOptions.settings.backendUrl.clear();
            rootOptions.settings.updateServer.clear();
            rootOptions.credentials = std::make_unique<MemoryCredentialStore>();
        } else {
            rootOptions.credentials = std::make_unique<KeychainCredentialStore>();
        }
        return std::make_unique<AppRoot>(std::move(rootOptions));
    };
    std::unique_ptr<AppRoot> root = makeRoot(screenshotMode);
    DemoAiService demoAi;
    QUrl demoAiBaseUrl;
    if (!options->demoAi.isEmpty()) {
        if (!demoAi.listen())
            return failAtStart(app, QStringLiteral("the stand-in AI service could not listen on 127.0.0.1"), dataFolder,
                               screenshotMode);
        demoAiBaseUrl = options->demoAi == u"slow" ? demoAi.slowBaseUrl() : demoAi.reportBaseUrl();
    }

    // The interface compiles on the engine's loader thread while the backend starts and the
    // stored session is read; load() below then finds it compiled.
    const QUrl interfaceUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/MyApp.qml"));
    QQmlApplicationEngine engine;
    const QQmlComponent interfaceCompiling(&engine, interfaceUrl, QQmlComponent::Asynchronous);

    for (bool setAsideDamaged = screenshotMode;;) {
        const auto startError = QCoro::waitFor(startUp(
            root.get(), screenshotMode && options->route != QLatin1String("/login"), options->demoData, demoAiBaseUrl));
        if (!startError)
            break;
        if (setAsideDamaged || !root->embeddedServer() || !root->embeddedServer()->databaseFoundDamaged())
            return failAtStart(app, *startError, dataFolder, screenshotMode);
        // The damaged database: the newest sound backup is offered first. The start then
        // begins again, with the backup in place or the damaged file set aside.
        root.reset(); // the embedded backend lets go of the database
        if (const auto offer = DatabaseRecovery::offer(AppRoot::backendDataDir(dataFolder))) {
            DatabaseRecoveryState recovery(*offer);
            QQmlEngine recoveryEngine;
            const DatabaseRecovery::Choice choice = DatabaseRecovery::ask(recoveryEngine, recovery, dataFolder);
            if (choice == DatabaseRecovery::Choice::Closed)
                return 1;
            setAsideDamaged = choice == DatabaseRecovery::Choice::StartEmpty;
        } else {
            setAsideDamaged = true;
        }
        root = makeRoot(setAsideDamaged);
    }
    if (!options->route.isEmpty())
        root->router()->go(options->route);

    engine.load(interfaceUrl);
    if (engine.rootObjects().isEmpty())
        return failAtStart(app, QStringLiteral("程序的窗口无法加载，安装可能不完整：请重新安装 Pennyloft。"),
                           dataFolder, screenshotMode);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    WindowPlaceKeeper placeKeeper(window, root->preferences());
    if (screenshotMode)
        placeKeeper.showWithSize(options->windowSize.value_or(WindowPlace::preferredSize));
    else if (options->windowSize)
        placeKeeper.showWithSize(*options->windowSize);
    else
        placeKeeper.restoreAndShow();
    if (reportOrigin)
        (new StartupReport(window, *reportOrigin, &app))->follow(root->container());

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
