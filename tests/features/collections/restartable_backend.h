#pragma once

#include "core/backend/backend_client.h"
#include "server/local_server.h"

#include <QTemporaryDir>

#include <memory>

// The real local server on a loopback port that stays the same when the server is stopped and
// started again over the same data folder, as a backend that goes away and comes back.
class RestartableBackend
{
public:
    RestartableBackend();

    void start();
    void stop() { m_server.reset(); }
    bool isRunning() const { return m_server != nullptr; }

    std::unique_ptr<BackendClient> client(CredentialStore *credentials) const;

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0; // 0 until the first start picked a free port
    QString m_anonKey;
    std::unique_ptr<LocalServer> m_server;
};
