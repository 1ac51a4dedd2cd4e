#include "app/app_container.h"
#include "app/app_root.h"
#include "app/backend_start.h"
#include "app/font_setup.h"
#include "app/memory_tuning.h"
#include "app/qml_modules.h"
#include "app/restore_backup_command.h"
#include "app/showcase_mode.h"
#include "app/startup_failure.h"
#include "app/startup_options.h"
#include "app/startup_report.h"
#include "app/startup_timing.h"
#include "app/window_place_keeper.h"
#include "core/router/app_router.h"
#include "core/store/credential_store.h"
#include "core/view/theme_controller.h"
#include "features/import/command/import_preview_command.h"
#include "server/shutdown_signals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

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
    useQmlModules(engine);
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
    // Asked to stop (the session ends, Ctrl+C), the program quits as if closed: the embedded
    // backend closes its database cleanly.
    quitOnShutdownSignals();

    setUpApplicationFonts();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ThemeController::instance()->setMode(themeMode(options->theme));

    ShowcaseMode showcase(*options);
    const QString dataFolder = showcase.dataFolder();
    const auto makeRoot = [&](bool setAsideDamagedDatabase) {
        AppRoot::Options rootOptions;
        rootOptions.settings = AppSettings::load();
        rootOptions.dataDir = dataFolder;
        rootOptions.setAsideDamagedDatabase = setAsideDamagedDatabase;
        showcase.adjust(rootOptions);
        return std::make_unique<AppRoot>(std::move(rootOptions));
    };
    // Declared before the engine, so it outlives every object of the interface.
    std::unique_ptr<AppRoot> root = makeRoot(showcase.active());
    if (const std::optional<QString> standInFailure = showcase.startStandIns())
        return failAtStart(app, *standInFailure, dataFolder, showcase.active());
    // The interface compiles on the engine's loader thread while the backend starts and the
    // stored session is read; load() below then finds it compiled.
    const QUrl interfaceUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/MyApp.qml"));
    QQmlApplicationEngine engine;
    useQmlModules(engine);
    const QQmlComponent interfaceCompiling(&engine, interfaceUrl, QQmlComponent::Asynchronous);

    StartedRoot started = startWithRecovery(std::move(root), makeRoot, showcase, dataFolder);
    if (!started.root)
        return started.failure ? failAtStart(app, *started.failure, dataFolder, showcase.active()) : 1;
    root = std::move(started.root);
    if (!options->route.isEmpty())
        root->router()->go(options->route);

    engine.load(interfaceUrl);
    if (engine.rootObjects().isEmpty())
        return failAtStart(app, QStringLiteral("程序的窗口无法加载，安装可能不完整：请重新安装 Pennyloft。"),
                           dataFolder, showcase.active());
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    WindowPlaceKeeper placeKeeper(window, root->preferences());
    showcase.show(placeKeeper);
    if (reportOrigin)
        (new StartupReport(window, *reportOrigin, &app))->follow(root->container());
    showcase.captureWhenSettled(window, &app);
    return app.exec();
}
