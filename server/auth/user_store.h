#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

struct StoredUser
{
    QString id; // UUID
    QString email; // lower case
    QByteArray passwordHash;
    QString emailConfirmedAt; // ISO-8601 UTC; empty while unconfirmed
    QString createdAt;
    QString updatedAt;
    QString lastSignInAt;
    QJsonObject userMetadata; // what the user keeps about themselves (`data`)
    QString newEmail; // an address change waiting for confirmation; empty when none
    QString emailChangeSentAt;
};

struct StoredRefreshToken
{
    QString sessionId;
    QString userId;
    bool used = false;
};

// Users, sessions and refresh tokens of sign-in. Refresh tokens are kept only as SHA-256
// hashes; a session ends by deleting it with its tokens.
class UserStore
{
public:
    explicit UserStore(Database &database);

    std::optional<StoredUser> findByEmail(const QString &email);
    std::optional<StoredUser> findById(const QString &id);
    // False when the e-mail is taken.
    bool insert(const StoredUser &user);
    // Writes the user's e-mail, password hash, metadata and pending e-mail change; false when
    // the e-mail is taken by another user.
    bool save(const StoredUser &user);
    void recordSignIn(const QString &userId, const QString &at);

    QString createSession(const QString &userId, const QString &at);
    bool sessionExists(const QString &sessionId);
    void endSession(const QString &sessionId);
    // Ends every session of the user, or every one but `keptSessionId`.
    void endSessionsOfUser(const QString &userId, const QString &keptSessionId = {});

    // Stores a new refresh token of a session and gives its text.
    QString issueRefreshToken(const QString &sessionId, const QString &userId, const QString &at);
    std::optional<StoredRefreshToken> findRefreshToken(const QString &token);
    void markRefreshTokenUsed(const QString &token);

private:
    Database &m_database;
};
