#include "server/local_server.h"

#include "server/auth/access_tokens.h"
#include "server/auth/auth_endpoint.h"
#include "server/auth/jwt_secret_file.h"
#include "server/auth/user_store.h"
#include "server/http/http_server.h"
#include "server/realtime/realtime_service.h"
#include "server/rest/rest_endpoint.h"
#include "server/server_log.h"
#include "server/storage/database.h"
#include "server/storage/database_backups.h"
#include "server/storage/database_files.h"
#include "server/storage/sqlite_file.h"

#include <QDir>
#include <QJsonObject>
#include <QLockFile>
#include <QUrlQuery>

#include <sodium.h>

namespace {

// The publishable key's issue time is fixed, so one secret always yields the same key and a
// key printed by an earlier start keeps working.
constexpr qint64 AnonKeyIssuedAt = 1735689600; // 2025-01-01T00:00:00Z

const QString AuthPrefix = QStringLiteral("/auth/v1");
const QString RestPrefix = QStringLiteral("/rest/v1");

HttpReply gatewayError(const QString &message, const QString &hint)
{
    return HttpReply::json(401, QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("hint"), hint}});
}

bool fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return false;
}

} // namespace

LocalServer::LocalServer(LocalServerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_changeFeed(new ChangeFeed(this))
    , m_httpServer(new HttpServer(
          [this](const IncomingRequest &request, const HttpResponder &responder) { dispatch(request, responder); },
          m_options.http, this))
{
    if (!m_options.clock)
        m_options.clock = systemClock();
}

LocalServer::~LocalServer()
{
    // The HTTP server goes first, so no request reaches the endpoints while they are torn down.
    delete m_httpServer;
    m_httpServer = nullptr;
    backUpIfWritten();
}

void LocalServer::backUpIfWritten()
{
    if (!m_database)
        return;
    try {
        if (m_database->totalChanges() == m_changesAtStart)
            return;
    } catch (const SqlFailure &failure) {
        // Not knowing, a backup too many costs less than one too few.
        qCWarning(lcServer, "Cannot tell whether the database was written: %s", failure.what());
    }
    QString error;
    if (!DatabaseBackups(m_database->filePath()).backUpAtClose(m_options.clock(), &error))
        qCWarning(lcServer, "The backup of the database at close failed: %s", qUtf8Printable(error));
}

bool LocalServer::start(QString *errorMessage)
{
    if (sodium_init() < 0)
        return fail(errorMessage, QStringLiteral("The cryptography library could not be initialised"));
    QDir dataDir(m_options.dataDir);
    if (!dataDir.exists()) {
        if (!dataDir.mkpath(QStringLiteral(".")))
            return fail(errorMessage,
                        QStringLiteral("Cannot create the data folder %1; check that this user may write there")
                            .arg(m_options.dataDir));
        QFile::setPermissions(dataDir.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const std::optional<QByteArray> secret = JwtSecretFile::loadOrCreate(dataDir.absolutePath(), errorMessage);
    if (!secret)
        return false;
    m_tokens = std::make_unique<AccessTokens>(JwtCodec(*secret), m_options.clock, m_options.accessTokenLifetimeSeconds);
    m_anonKey = m_tokens->anonKey(AnonKeyIssuedAt);
    if (!m_realtime) {
        // A token whose user no longer exists (the database was replaced since it was issued)
        // is refused like a bad one, here as on the tables.
        AccessTokenVerifier verifier = [verify = m_tokens->verifier(), this](const QString &token) {
            std::optional<AccessClaims> claims = verify(token);
            if (claims && !claims->userId.isEmpty() && !userExists(claims->userId))
                return std::optional<AccessClaims>();
            return claims;
        };
        m_realtime = new RealtimeService(m_httpServer->webSockets(), m_changeFeed, std::move(verifier), m_anonKey,
                                         m_options.realtime, this);
        m_httpServer->setWebSocketPath(RealtimeService::path());
        m_realtime->setClock(m_options.clock);
    }

    if (!openDatabase(databasePath(dataDir.absolutePath()), errorMessage))
        return false;

    AuthEndpoint::Options authOptions;
    authOptions.requireEmailConfirmation = m_options.requireEmailConfirmation;
    authOptions.signInAttemptLimit = m_options.signInAttemptLimit;
    authOptions.signInAttemptWindowSeconds = m_options.signInAttemptWindowSeconds;
    authOptions.addressAttemptLimit = m_options.signInAddressLimit;
    authOptions.addressAttemptWindowSeconds = m_options.signInAddressWindowSeconds;
    authOptions.passwordQueueLimit = m_options.passwordQueueLimit;
    m_auth = std::make_unique<AuthEndpoint>(*m_database, *m_tokens, m_options.clock, authOptions);
    m_rest = std::make_unique<RestEndpoint>(*m_database, *m_tokens, *m_changeFeed, m_options.clock, m_options.query);

    m_port = m_httpServer->listen(m_options.address, m_options.port);
    if (m_port == 0) {
        return fail(errorMessage,
                    QStringLiteral("Cannot listen on %1 port %2; is another server using it?")
                        .arg(m_options.address.toString())
                        .arg(m_options.port));
    }
    return true;
}

QString LocalServer::databasePath(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("pennyloft.sqlite3"));
}

bool LocalServer::openDatabase(const QString &path, QString *errorMessage)
{
    m_lock = std::make_unique<QLockFile>(DatabaseFiles::lockPath(path));
    if (!m_lock->tryLock(0))
        return fail(errorMessage,
                    QStringLiteral("The database %1 is in use by another Pennyloft; close that one first").arg(path));
    QFile::setPermissions(DatabaseFiles::lockPath(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A damaged database is never silently replaced: it is moved aside for the user to keep,
    // and a new one is started.
    if (QFile::exists(path)) {
        const SqliteFile::Check check = SqliteFile::quickCheck(path);
        if (check.health == SqliteFile::Health::Unreadable)
            return fail(errorMessage,
                        QStringLiteral("Cannot read the database %1 (%2); check its permissions and the disk")
                            .arg(path, check.detail));
        if (check.health == SqliteFile::Health::Damaged) {
            m_databaseFoundDamaged = true;
            if (!m_options.setAsideDamagedDatabase)
                return fail(errorMessage, QStringLiteral("The database %1 is damaged (%2)").arg(path, check.detail));
            const std::optional<QString> aside =
                DatabaseFiles::setAside(path, QStringLiteral("damaged"), m_options.clock(), errorMessage);
            if (!aside)
                return false;
            m_damagedDatabase = *aside;
            qCWarning(lcServer, "The database %s is damaged (%s); it was moved to %s and a new one started",
                      qUtf8Printable(path), qUtf8Printable(check.detail), qUtf8Printable(*aside));
        }
    }
    if (!DatabaseFiles::makePrivate(path, errorMessage))
        return false;

    m_database = std::make_unique<Database>(path);
    if (!m_database->open(errorMessage))
        return false;
    // What opening wrote (a schema brought up to date) is not a change of the user's.
    m_changesAtStart = m_database->totalChanges();

    // A database started afresh in place of a damaged one would only push a sound day out of
    // the rotation.
    QString backupError;
    if (m_damagedDatabase.isEmpty() && !DatabaseBackups(path).backUpOnce(m_options.clock().date(), &backupError))
        qCWarning(lcServer, "The daily backup of the database failed: %s", qUtf8Printable(backupError));
    return true;
}

bool LocalServer::userExists(const QString &userId) const
{
    try {
        return m_database && UserStore(*m_database).findById(userId).has_value();
    } catch (const SqlFailure &) {
        return false; // a database that cannot answer vouches for no user
    }
}

QUrl LocalServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_options.address.toString());
    url.setPort(m_port);
    return url;
}

quint16 LocalServer::port() const
{
    return m_port;
}

QString LocalServer::anonKey() const
{
    return m_anonKey;
}

ChangeFeed *LocalServer::changeFeed()
{
    return m_changeFeed;
}

AccessTokenVerifier LocalServer::accessTokenVerifier() const
{
    if (!m_tokens)
        return [](const QString &) -> std::optional<AccessClaims> { return std::nullopt; };
    return m_tokens->verifier();
}

void LocalServer::dispatch(const IncomingRequest &request, const HttpResponder &responder)
{
    if (!m_database) {
        responder.send(HttpReply::json(
            503, QJsonObject{{QStringLiteral("message"), QStringLiteral("The server is not started")}}));
        return;
    }

    const QString &path = request.path;
    const bool isAuth = path.startsWith(AuthPrefix + QLatin1Char('/'));
    const bool isRest = path.startsWith(RestPrefix + QLatin1Char('/'));
    if (!isAuth && !isRest) {
        responder.send(HttpReply::json(
            404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}));
        return;
    }

    // Like the hosted gateway: every call carries the publishable key.
    QByteArray apiKey = request.header("apikey");
    if (apiKey.isEmpty())
        apiKey = request.queryItem(QStringLiteral("apikey")).toLatin1();
    if (apiKey.isEmpty()) {
        responder.send(gatewayError(QStringLiteral("No API key found in request"),
                                    QStringLiteral("No `apikey` request header or url param was found.")));
        return;
    }
    const AccessTokens::Check key = m_tokens->check(QString::fromLatin1(apiKey));
    if (key.status != AccessTokens::Status::Valid || key.claims.role != QStringLiteral("anon")) {
        responder.send(gatewayError(QStringLiteral("Invalid API key"),
                                    QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")));
        return;
    }

    if (isAuth)
        m_auth->handle(request, path.mid(AuthPrefix.size()), responder);
    else
        responder.send(m_rest->handle(request, path.mid(RestPrefix.size())));
}
