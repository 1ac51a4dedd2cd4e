#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <functional>

class AppRouter;

// The program's keyboard shortcuts, in one table. The root window makes a shortcut of each
// entry; when one is pressed, the screen on top may handle its action itself (AppPage's
// shortcutActions, e.g. "refresh" on a list), and otherwise trigger() does what the table
// says. Controls show their shortcut in their tooltip through tooltip().
//
// A new shortcut is one row of the table (app_shortcuts.cpp): an action name, its keys, what
// it does when no screen handles it, and where to.
class AppShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One map per shortcut: "action", "sequences" (key texts such as "Ctrl+N").
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    // What a shortcut does when the screen on top does not handle it.
    enum class Fallback
    {
        Push, // push the location above the main layout
        Go, // go to the location inside the main layout
        Back, // close the pushed screen on top
        None, // only screens handle it
    };

    struct Definition
    {
        QString action;
        QStringList sequences;
        Fallback fallback;
        QString location;
    };

    // router: the program's router when a shortcut is triggered (it is made after start-up).
    explicit AppShortcuts(std::function<AppRouter *()> router, QObject *parent = nullptr);

    static AppShortcuts *instance();
    static AppShortcuts *create(QQmlEngine *, QJSEngine *);

    static const QList<Definition> &definitions();
    QVariantList entries() const;

    // Runs the action's fallback; false when it does nothing here. Push and Go act only while
    // the main layout is on top, so a shortcut never throws away a half-filled form.
    Q_INVOKABLE bool trigger(const QString &action);

    // "text (keys)": a control's tooltip with the keys of its shortcut, e.g. "记一笔 (Ctrl+N)".
    Q_INVOKABLE QString tooltip(const QString &text, const QString &action) const;

private:
    std::function<AppRouter *()> m_router;
};
