#include "app/startup_failure.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

QQuickWindow *openStartupFailure(QQmlEngine &engine, const QString &reason, const QString &dataFolder)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/StartupFailure.qml")));
    const QVariantMap properties{{QStringLiteral("reason"), reason},
                                 {QStringLiteral("dataFolder"), QDir::toNativeSeparators(dataFolder)}};
    QObject *made = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        delete made;
        return nullptr;
    }
    return window;
}
