#pragma once

#include "core/backend/auth/auth_client.h"
#include "core/backend/realtime/realtime_client.h"
#include "core/backend/rest/rest_client.h"
#include "core/backend/table_stream.h"
#include "core/backend/transport.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class CredentialStore;
class TableStreamImpl;

// The program's one client of the backend, made at start-up: sign-in (auth()), table access
// (from(), rpc()) and change streams (streamTable()) over one transport that carries the
// publishable key and the current session's token.
class BackendClient : public QObject
{
    Q_OBJECT
public:
    // The credential store must outlive the client.
    BackendClient(QUrl baseUrl, QString publishableKey, CredentialStore *credentials, QObject *parent = nullptr);

    AuthClient &auth() { return m_auth; }
    const RestClient &rest() const { return m_rest; }
    RealtimeClient &realtime() { return m_realtime; }
    Transport &transport() { return m_transport; }

    QueryBuilder from(QString table) const { return m_rest.from(std::move(table)); }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args,
                                std::optional<std::chrono::milliseconds> timeout = std::nullopt) const
    {
        return m_rest.rpc(std::move(name), std::move(args), timeout);
    }

    // Makes the stored session current (see AuthClient::restoreSession()).
    QCoro::Task<> restoreSession() { return m_auth.restoreSession(); }
    QString currentUserId() const { return m_auth.currentUserId(); }

    // A live view of one table in the given order. The caller owns the stream and must delete
    // it before the client; deleting it ends the subscription.
    std::unique_ptr<TableStream> streamTable(QString table, TableStreamOrder order);

    // Merges a row that a write of this program has just stored, as the backend answered it,
    // into the open streams of its table at once, so that they show it before the change event
    // arrives.
    void mergeWrittenRow(const QString &table, const QJsonObject &row);
    // True when an open stream of the table follows it (TableStreamImpl::follows()).
    bool followsTable(const QString &table) const;

private:
    Transport m_transport;
    AuthClient m_auth;
    RestClient m_rest;
    RealtimeClient m_realtime;
    // The streams handed out; their owners delete them.
    QList<QPointer<TableStreamImpl>> m_streams;
};
