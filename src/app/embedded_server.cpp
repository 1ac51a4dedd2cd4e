#include "app/embedded_server.h"

#include "core/errors/app_error.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

struct StartResult
{
    QString error; // empty when the server listens
    QUrl url;
    QString anonKey;
    QString damagedDatabase;
    bool databaseFoundDamaged = false;
};

} // namespace

EmbeddedServer::EmbeddedServer(LocalServerOptions options)
    : m_options(std::move(options))
{
    m_thread.setObjectName(QStringLiteral("embedded backend"));
}

EmbeddedServer::~EmbeddedServer()
{
    if (!m_thread.isRunning())
        return;
    // The server's sockets and database connection belong to its thread: close them there.
    QMetaObject::invokeMethod(
        m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<> EmbeddedServer::start()
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();

    auto promise = std::make_shared<QPromise<StartResult>>();
    QFuture<StartResult> started = promise->future();
    promise->start();
    auto startOnThread = [this, promise] {
        m_server = std::make_unique<LocalServer>(m_options);
        StartResult result;
        if (m_server->start(&result.error)) {
            result.url = m_server->url();
            result.anonKey = m_server->anonKey();
            result.damagedDatabase = m_server->damagedDatabase();
        } else if (result.error.isEmpty()) {
            result.error = QStringLiteral("unknown failure");
        }
        result.databaseFoundDamaged = m_server->databaseFoundDamaged();
        promise->addResult(result);
        promise->finish();
    };
    QMetaObject::invokeMethod(m_context, startOnThread, Qt::QueuedConnection);

    const StartResult result = co_await started;
    m_databaseFoundDamaged = result.databaseFoundDamaged;
    if (!result.error.isEmpty())
        throw AppError::backend(QStringLiteral("本地数据服务无法启动: %1").arg(result.error));
    m_url = result.url;
    m_anonKey = result.anonKey;
    m_damagedDatabase = result.damagedDatabase;
}
