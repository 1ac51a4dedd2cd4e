/*
 * Runs the local server over one data folder and creates clients for it, keeping the port and the
 * key between starts.
 */
#include "restartable_backend.h"

RestartableBackend::RestartableBackend()
{
    start();
}

void RestartableBackend::start()
{
    LocalServerOptions options;
    options.dataDir = m_dir.filePath(QStringLiteral("data"));
    options.port = m_port;
    m_server = std::make_unique<LocalServer>(options);
    QString error;
    if (!m_server->start(&error))
        qFatal("the local server did not start: %s", qPrintable(error));
    // The first start passes port 0 and learns the real one here; later starts pass it back.
    m_port = m_server->port();
    m_anonKey = m_server->anonKey();
}

std::unique_ptr<BackendClient> RestartableBackend::client(CredentialStore *credentials) const
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    return std::make_unique<BackendClient>(url, m_anonKey, credentials);
}
