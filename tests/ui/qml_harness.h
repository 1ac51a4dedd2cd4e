#pragma once

#include "app/app_root.h"

#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class RecordingSharer;
class WindowPlaceKeeper;

// The whole program in a test: an embedded backend on a free loopback port with its data in a
// temporary folder, an in-memory credential store, and the real root window on the offscreen
// platform. Screens are driven the way a user drives them, by clicks and typing on items found
// by objectName, and their texts and states read back.
class QmlHarness
{
public:
    // dataDir: where the program keeps its data; a temporary folder of its own when empty.
    // Two harnesses on the same folder, one after the other, are a restart.
    explicit QmlHarness(const QString &dataDir = {});
    ~QmlHarness();

    // The update server the program asks and the key that signs its releases; no update check
    // unless a test sets both.
    QString updateServer;
    QString updatePublicKey;

    // When false, the credential store keeps nothing, as a keyring that cannot be reached.
    bool credentialsKept = true;

    // The window's size; none: the program's own placement (where it was last, or as at first
    // start), as a user starts it.
    std::optional<QSize> windowSize = QSize(440, 880);

    // Starts the program; false (with a test failure logged) when it cannot.
    bool start();
    // Ends the program and starts it again on the same data folder and credential store, as a
    // user closing and reopening it; whileClosed (if given) runs in between.
    bool restart(const std::function<void()> &whileClosed = {});
    // The program's data folder: preferences/ and the embedded backend's backend/.
    QString dataDir() const { return m_dataDir; }

    AppRoot &root() { return *m_root; }
    // What exports handed to the share facility; nothing is opened on the desktop. Exports are
    // written into dataDir().
    RecordingSharer &sharer() { return *m_sharer; }
    QQuickWindow *window() const { return m_window; }
    WindowPlaceKeeper *placeKeeper() const { return m_placeKeeper.get(); }
    QString location() const;
    // Every transient message shown so far, oldest first.
    const QStringList &messages() const { return m_messages; }

    // The visible item with this objectName (the topmost screen's first), or null.
    QQuickItem *find(const QString &objectName) const;
    // The visible items whose objectName starts with prefix, in the order they were made.
    QList<QQuickItem *> findAllStartingWith(const QString &prefix) const;
    // Where the item is in the window.
    static QRectF sceneRectOf(const QQuickItem *item);
    // Waits until a visible item with this objectName exists.
    QQuickItem *waitFor(const QString &objectName, int timeoutMs = 5000) const;
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000) const;

    // The "text" of the visible item with this objectName; empty when there is none.
    QString text(const QString &objectName) const;

    // Clicks the middle of the item.
    bool click(const QString &objectName);
    // The middle of the item in the window, once transitions have stopped moving it; nothing
    // when there is no such visible item.
    std::optional<QPoint> settledCentre(const QString &objectName);
    // Where the item is in the window once transitions have stopped moving it.
    std::optional<QRectF> settledRect(const QString &objectName, int timeoutMs = 5000);
    // Gives the item the keyboard focus and types the text into it.
    bool type(const QString &objectName, const QString &text);

    // A user created directly through the backend, for tests that start signed in.
    bool signUp(const QString &email, const QString &password);
    // Starts the program, signs a user up and fills the ledger with the demo data.
    bool startWithDemoLedger();

private:
    QTemporaryDir m_ownDataDir;
    QString m_dataDir;
    QHash<QString, QString> m_credentials; // outlives each run of the program
    RecordingSharer *m_sharer = nullptr;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<WindowPlaceKeeper> m_placeKeeper;
    QQuickWindow *m_window = nullptr;
    QStringList m_messages;
};
