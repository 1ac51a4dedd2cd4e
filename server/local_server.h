#pragma once

#include "server/access_claims.h"
#include "server/change_feed.h"
#include "server/http/http_limits.h"
#include "server/realtime/realtime_service.h"
#include "server/rest/query_limits.h"
#include "server/server_clock.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QLockFile;
class AccessTokens;
class AuthEndpoint;
class Database;
class HttpResponder;
class HttpServer;
class RestEndpoint;
struct IncomingRequest;

struct LocalServerOptions
{
    QString dataDir; // created if missing
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 54321; // 0 picks a free port
    bool requireEmailConfirmation = false;
    // A database that fails its integrity check at start is moved aside and a new one started;
    // false: start() fails instead and leaves it where it is (databaseFoundDamaged() says
    // so), for the caller to offer a backup first.
    bool setAsideDamagedDatabase = true;

    qint64 accessTokenLifetimeSeconds = 3600;
    int signInAttemptLimit = 5; // failed sign-ins of one e-mail before it is refused…
    qint64 signInAttemptWindowSeconds = 900; // …for the rest of this window
    int signInAddressLimit = 30; // password checks (sign-ins, sign-ups, new passwords) from one address…
    qint64 signInAddressWindowSeconds = 300; // …within this window
    int passwordQueueLimit = 8; // password checks waiting for the hashing thread
    HttpLimits http; // connections, request sizes and times
    QueryLimits query; // filters, list values and order terms of one request
    RealtimeLimits realtime; // change-stream sockets
    ServerClock clock; // empty: the system clock
};

// The local backend: GoTrue-style sign-in under /auth/v1 and PostgREST-style tables under
// /rest/v1 over one SQLite file in `dataDir`. Every request must carry the publishable key
// (`apikey` header or query item); rows are limited to the user of the bearer token. The
// database is backed up once a day at start and, when it was written, as the server closes
// (DatabaseBackups).
class LocalServer : public QObject
{
    Q_OBJECT
public:
    explicit LocalServer(LocalServerOptions options, QObject *parent = nullptr);
    ~LocalServer() override;

    // Binds and opens the database. A database that fails its integrity check is moved aside
    // (see damagedDatabase()) and a new one started, unless the options say otherwise; once a
    // day a backup of a sound database is made first.
    bool start(QString *errorMessage = nullptr);
    QUrl url() const; // e.g. http://127.0.0.1:54321
    quint16 port() const;
    QString anonKey() const; // the publishable key (an HS256 JWT with role "anon")
    ChangeFeed *changeFeed();
    AccessTokenVerifier accessTokenVerifier() const;
    // The database file in a data folder.
    static QString databasePath(const QString &dataDir);
    // Where the database that was found damaged at start now is; empty when it was sound.
    QString damagedDatabase() const { return m_damagedDatabase; }
    // The database failed its integrity check at start, whether it was moved aside or not.
    bool databaseFoundDamaged() const { return m_databaseFoundDamaged; }

private:
    void dispatch(const IncomingRequest &request, const HttpResponder &responder);
    bool openDatabase(const QString &path, QString *errorMessage);
    bool userExists(const QString &userId) const;
    // The backup made as the server closes, when the database was written since it opened.
    void backUpIfWritten();

    LocalServerOptions m_options;
    quint16 m_port = 0;
    QString m_anonKey;
    std::unique_ptr<QLockFile> m_lock; // held while the database is open; released after it closes
    std::unique_ptr<Database> m_database;
    QString m_damagedDatabase;
    bool m_databaseFoundDamaged = false;
    qint64 m_changesAtStart = 0; // the database connection's total changes once opened
    std::unique_ptr<AccessTokens> m_tokens;
    std::unique_ptr<AuthEndpoint> m_auth;
    std::unique_ptr<RestEndpoint> m_rest;
    ChangeFeed *m_changeFeed = nullptr;
    HttpServer *m_httpServer = nullptr;
    RealtimeService *m_realtime = nullptr;
};
