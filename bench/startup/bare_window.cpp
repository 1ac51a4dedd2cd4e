// The start-up benchmark's baseline: a bare Qt Quick Controls window in the Material style,
// built with the same Qt and QML compiler settings as the program. With PENNYLOFT_STARTUP_REPORT
// set it reports its first frame (StartupTiming) and quits.

#include "app/startup_timing.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <atomic>

int main(int argc, char *argv[])
{
    const auto origin = StartupTiming::requestedOrigin();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BareWindow/startup/BareWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (origin) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [origin] {
                static std::atomic<bool> reported = false;
                if (reported.exchange(true))
                    return;
                const auto at = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [origin, at] {
                        StartupTiming::report("first-frame", *origin, at);
                        QCoreApplication::exit(0);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    return app.exec();
}
