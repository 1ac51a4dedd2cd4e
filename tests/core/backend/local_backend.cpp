#include "local_backend.h"

#include "await_result.h"

#include <QTest>

LocalBackend::LocalBackend(LocalServerOptions options)
    : m_options(std::move(options))
{
    m_options.dataDir = m_dir.filePath(QStringLiteral("data"));
    m_options.address = QHostAddress::LocalHost;
    m_options.port = 0;
    start();
    m_options.port = m_server->port();
}

void LocalBackend::restart(const std::function<void()> &whileStopped)
{
    m_server.reset();
    if (whileStopped)
        whileStopped();
    start();
}

void LocalBackend::start()
{
    m_server = std::make_unique<LocalServer>(m_options);
    QString error;
    if (!m_server->start(&error))
        qFatal("the local server did not start: %s", qPrintable(error));
}

std::unique_ptr<BackendClient> LocalBackend::client(CredentialStore *credentials)
{
    return std::make_unique<BackendClient>(m_server->url(), m_server->anonKey(), credentials);
}

QString LocalBackend::freshEmail()
{
    static int next = 0;
    return QStringLiteral("user%1@example.com").arg(++next);
}

bool waitForAuthEvent(QSignalSpy &events, AuthEvent event, int timeoutMs)
{
    auto seen = [&] {
        for (const auto &arguments : std::as_const(events)) {
            if (arguments.at(0).value<AuthEvent>() == event)
                return true;
        }
        return false;
    };
    return QTest::qWaitFor(seen, timeoutMs);
}

QString signUpFresh(BackendClient &client, const QString &password)
{
    const auto result = awaitResult(client.auth().signUp(LocalBackend::freshEmail(), password));
    if (const auto *error = std::get_if<AppError>(&result))
        qFatal("sign-up failed: %s", qPrintable(error->message()));
    const AuthResponse &response = std::get<AuthResponse>(result);
    if (!response.session)
        qFatal("sign-up opened no session");
    return response.email;
}
