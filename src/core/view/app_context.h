#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include "core/router/app_router.h"

// What every screen reaches through QML: the router, the transient messages at the bottom of
// the window, and the main layout's start hook. One for the program, owned by C++; the
// program's root (AppRoot) gives it the router. Screens' state classes get their services
// through ScreenServices, not from here.
class AppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)

public:
    enum class Tone
    {
        Plain,
        Success,
        Warning,
        Error
    };
    Q_ENUM(Tone)

    static AppContext *instance();
    static AppContext *create(QQmlEngine *, QJSEngine *);

    AppRouter *router() const { return m_router; }
    // Set at start-up, before the first screen is made.
    void setRouter(AppRouter *router) { m_router = router; }

    // Where the QML file of a screen is; a screen that is still to come gets the placeholder.
    Q_INVOKABLE QString pageUrl(const QString &page) const;

    // Shows a transient message at the bottom of the window (4 seconds unless told otherwise).
    Q_INVOKABLE void showMessage(const QString &text, Tone tone = Tone::Plain, int durationMs = 4000);

    // A notice that must not pass unseen (a damaged database moved aside at start): the window
    // shows it in a dialog, also when it was given before the window was made, until the user
    // closes it.
    void showNotice(const QString &title, const QString &text);
    Q_INVOKABLE void dismissNotice();
    QString noticeTitle() const { return m_noticeTitle; }
    QString noticeText() const { return m_noticeText; }

    // The main layout calls this once its first frame is on screen.
    Q_INVOKABLE void mainLayoutShown(QQuickItem *place);

    // Actions of the whole window that a feature provides: the root registers them, and the
    // window's shortcuts run them for the screen on top without naming the feature. An action
    // has a writable `screen` (QQuickItem *) and a trigger() method; it stays C++'s, and is
    // forgotten when destroyed.
    void registerGlobalAction(const QString &name, QObject *action);
    // The action registered under `name`, or null.
    Q_INVOKABLE QObject *globalAction(const QString &name) const;

Q_SIGNALS:
    void messageRequested(const QString &text, AppContext::Tone tone, int durationMs);
    // The start hook of the main layout; place is where dialogs of the hook's work belong.
    void mainLayoutStarted(QQuickItem *place);
    void noticeChanged();

private:
    // Not default-constructible, so QML takes the one instance from create().
    explicit AppContext(QObject *parent);

    QPointer<AppRouter> m_router;
    QString m_noticeTitle;
    QString m_noticeText;
    QHash<QString, QPointer<QObject>> m_globalActions;
};
