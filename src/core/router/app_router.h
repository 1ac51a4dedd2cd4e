#pragma once

#include "core/router/route_table.h"

#include <QObject>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The program's navigation: two stacks of locations and the sign-in guard.
//
// The root stack holds the sign-in screen, the main layout ("shell") and the editors pushed
// above it. While the main layout is shown, the shell stack holds the tab screens inside it
// (a tab, and /ai pushed above the asset overview). Screens are described to QML as entries
// (maps with a unique "key", "location", "path", "page", "title", "kind", "query", "extra");
// the navigators in QML mirror the two lists.
//
// Before every navigation, and whenever the sign-in state changes (refresh()), the guard sends
// a user without a session to /login and a signed-in user away from /login to /.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is made at start-up")
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString shellPath READ shellPath NOTIFY changed)
    Q_PROPERTY(QVariantList rootEntries READ rootEntries NOTIFY changed)
    Q_PROPERTY(QVariantList shellEntries READ shellEntries NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)

public:
    enum class Kind
    {
        Login,
        Shell,
        Page,
        Error
    };

    // routes: every location there is; hasSession: whether the backend client holds a session
    // right now.
    AppRouter(RouteTable routes, std::function<bool()> hasSession, QObject *parent = nullptr);

    QString location() const;
    QString shellPath() const;
    QVariantList rootEntries() const;
    QVariantList shellEntries() const;
    bool canPop() const;

    // Replaces the current location.
    Q_INVOKABLE void go(const QString &location);
    // Stacks a screen above the current one; extra is handed to the screen as it is.
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void pop();
    // Runs the guard again for the current location.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        int key = 0;
        Kind kind = Kind::Page;
        QString location;
        QString path;
        QUrlQuery query;
        QVariant extra;
        QString page;
        QString title;
        QString error;
    };

    QString guarded(const QString &location) const;
    Entry makeEntry(const QString &location, const QVariant &extra);
    static QVariantMap describe(const Entry &entry);
    bool shellShown() const;

    RouteTable m_routes;
    std::function<bool()> m_hasSession;
    QList<Entry> m_root;
    QList<Entry> m_shell;
    int m_nextKey = 1;
};
