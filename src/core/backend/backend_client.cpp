#include "core/backend/backend_client.h"

#include "core/backend/realtime/table_stream_impl.h"

#include <algorithm>

BackendClient::BackendClient(QUrl baseUrl, QString publishableKey, CredentialStore *credentials, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(baseUrl), std::move(publishableKey))
    , m_auth(&m_transport, credentials)
    , m_rest(&m_transport)
    , m_realtime(&m_transport)
{
    // Joined channels follow the session: a new or renewed token, or the key after sign-out.
    connect(&m_auth, &AuthClient::authStateChanged, this,
            [this] { m_realtime.setAccessToken(m_transport.bearerToken()); });
    // The change streams read their tables only once joined, so a refused token shows here
    // first, not as a 401.
    connect(&m_realtime, &RealtimeClient::joinRefused, &m_auth, &AuthClient::onChangeStreamRefused,
            Qt::QueuedConnection);
}

std::unique_ptr<TableStream> BackendClient::streamTable(QString table, TableStreamOrder order)
{
    m_streams.removeAll(nullptr);
    auto stream = std::make_unique<TableStreamImpl>(m_rest, &m_realtime, std::move(table), std::move(order));
    m_streams.append(stream.get());
    return stream;
}

void BackendClient::mergeWrittenRow(const QString &table, const QJsonObject &row)
{
    // A stream may be deleted by whoever receives its delivery.
    const QList<QPointer<TableStreamImpl>> streams = m_streams;
    for (const QPointer<TableStreamImpl> &stream : streams) {
        if (stream && stream->table() == table)
            stream->mergeWrittenRow(row);
    }
}

bool BackendClient::followsTable(const QString &table) const
{
    return std::any_of(m_streams.begin(), m_streams.end(), [&table](const QPointer<TableStreamImpl> &stream) {
        return stream && stream->table() == table && stream->follows();
    });
}
