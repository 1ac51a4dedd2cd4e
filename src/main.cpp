#include "core/app/font_setup.h"
#include "core/app/startup_options.h"
#include "core/app/window_screenshot.h"
#include "core/router/app_router.h"
#include "core/view/app_context.h"
#include "core/view/theme_controller.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pennyloft"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pennyloft"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PENNYLOFT_VERSION "+" PENNYLOFT_BUILD_NUMBER));

    QString error;
    const auto options = StartupOptions::parse(QGuiApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "pennyloft: %s\n", qPrintable(error));
        return 2;
    }

    setUpApplicationFonts();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ThemeController::instance()->setMode(themeMode(options->theme));

    AppContext::instance()->setRouter(new AppRouter([] { return false; }, &app));
    if (!options->route.isEmpty())
        AppContext::instance()->router()->go(options->route);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/MyApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(options->windowSize);

    if (!options->screenshotPath.isEmpty()) {
        auto *screenshot = new WindowScreenshot(window, options->screenshotPath, options->screenshotDelayMs, &app);
        QObject::connect(screenshot, &WindowScreenshot::finished, &app, [](const QString &failure) {
            if (!failure.isEmpty())
                std::fprintf(stderr, "pennyloft: screenshot failed: %s\n", qPrintable(failure));
            QCoreApplication::exit(failure.isEmpty() ? 0 : 1);
        });
    }
    return app.exec();
}
