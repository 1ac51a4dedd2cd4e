#pragma once

#include "core/backend/backend_client.h"
#include "server/local_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The real local server on a free loopback port over a temporary folder, and real clients
// connected to it.
class LocalBackend
{
public:
    explicit LocalBackend(LocalServerOptions options = {});

    LocalServer &server() { return *m_server; }
    // Stops the server and starts a new one on the same port and data folder, running
    // whileStopped (if given) in between.
    void restart(const std::function<void()> &whileStopped = {});
    QString dataDir() const { return m_options.dataDir; }
    std::unique_ptr<BackendClient> client(CredentialStore *credentials);

    // An e-mail address no earlier call gave out.
    static QString freshEmail();

private:
    void start();

    LocalServerOptions m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<LocalServer> m_server;
};

// Waits until the spy has recorded the given sign-in event; false if it did not come in time.
bool waitForAuthEvent(QSignalSpy &events, AuthEvent event, int timeoutMs = 5000);

// Signs up a new user on the client and fails the test if no session came back.
QString signUpFresh(BackendClient &client, const QString &password = QStringLiteral("secret-123"));
