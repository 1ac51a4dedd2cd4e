/*
 * Creates the one object behind the QML singleton and passes messages and the layout's start on as
 * signals, while the notice and the registered actions are kept here for later reads.
 */
#include "core/view/app_context.h"

#include "core/router/app_router.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QQuickItem>

AppContext *AppContext::instance()
{
    static AppContext *context = new AppContext(QCoreApplication::instance());
    return context;
}

AppContext::AppContext(QObject *parent)
    : QObject(parent)
{}

AppContext *AppContext::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QString AppContext::pageUrl(const QString &page) const
{
    // QFile checks the ":/" form; "qrc" put before the same text makes the URL, e.g.
    // "qrc:/qt/qml/Pennyloft/X.qml".
    const QString path = QStringLiteral(":/qt/qml/Pennyloft/%1.qml").arg(page);
    if (QFile::exists(path))
        return QStringLiteral("qrc") + path;
    return QStringLiteral("qrc:/qt/qml/Pennyloft/PlaceholderPage.qml");
}

void AppContext::showMessage(const QString &text, Tone tone, int durationMs)
{
    Q_EMIT messageRequested(text, tone, durationMs);
}

void AppContext::showNotice(const QString &title, const QString &text)
{
    m_noticeTitle = title;
    m_noticeText = text;
    Q_EMIT noticeChanged();
}

void AppContext::dismissNotice()
{
    showNotice(QString(), QString());
}

void AppContext::mainLayoutShown(QQuickItem *place)
{
    Q_EMIT mainLayoutStarted(place);
}

void AppContext::registerGlobalAction(const QString &name, QObject *action)
{
    // A parentless QObject returned to QML by an invokable method would otherwise belong to the
    // JavaScript engine, which could delete it.
    QJSEngine::setObjectOwnership(action, QJSEngine::CppOwnership);
    m_globalActions.insert(name, action);
}

QObject *AppContext::globalAction(const QString &name) const
{
    return m_globalActions.value(name);
}
