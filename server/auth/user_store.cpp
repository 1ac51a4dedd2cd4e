/*
 * Maps users, sessions and refresh tokens to three SQL tables, with values bound as parameters.
 * User lookups share one column list and one row reader. A session is created first and refresh
 * tokens are then issued under its id; ending it removes both. Token text is hashed on the way in
 * and for each lookup, so the plain text exists only in the caller's hands.
 */
#include "server/auth/user_store.h"

#include "server/storage/database.h"

#include <QJsonDocument>
#include <QUuid>

#include <sodium.h>

namespace {

// Unsalted on purpose of lookup: the same token must give the same 64 hex digits to be found by
// equality. A salt adds little here, as the tokens carry 256 random bits.
QString tokenHash(const QString &token)
{
    const QByteArray bytes = token.toUtf8();
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()),
                       reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()));
    return QString::fromLatin1(digest.toHex());
}

// 32 random bytes become 43 URL-safe characters without padding.
QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<StoredUser> userFrom(const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList &row = rows.first();
    // Fields are read by position, so this order, the column order in UserColumns and the member
    // order of StoredUser must change together. A NULL column reads as an empty string, the
    // counterpart of nullIfEmpty.
    return StoredUser{row.at(0).toString(),    row.at(1).toString(),
                      row.at(2).toByteArray(), row.at(3).toString(),
                      row.at(4).toString(),    row.at(5).toString(),
                      row.at(6).toString(),    QJsonDocument::fromJson(row.at(7).toByteArray()).object(),
                      row.at(8).toString(),    row.at(9).toString()};
}

// The trailing space matters: the WHERE clause is appended directly.
const QString UserColumns = QStringLiteral(
    "SELECT id, email, password_hash, email_confirmed_at, created_at, updated_at, last_sign_in_at, user_metadata, "
    "new_email, email_change_sent_at FROM auth_users ");

// An invalid QVariant binds as SQL NULL, so an absent date or address is stored as NULL and not as
// empty text.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString metadataText(const QJsonObject &metadata)
{
    return QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
}

} // namespace

UserStore::UserStore(Database &database)
    : m_database(database)
{}

std::optional<StoredUser> UserStore::findByEmail(const QString &email)
{
    // The address is matched as passed in; lower-casing it is up to the caller.
    return userFrom(m_database.query(UserColumns + QStringLiteral("WHERE email = ?"), {email}));
}

std::optional<StoredUser> UserStore::findById(const QString &id)
{
    return userFrom(m_database.query(UserColumns + QStringLiteral("WHERE id = ?"), {id}));
}

bool UserStore::insert(const StoredUser &user)
{
    try {
        m_database.execute(QStringLiteral("INSERT INTO auth_users (id, email, password_hash, email_confirmed_at, "
                                          "created_at, updated_at, user_metadata) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {user.id, user.email, QString::fromLatin1(user.passwordHash),
                            nullIfEmpty(user.emailConfirmedAt), user.createdAt, user.updatedAt,
                            metadataText(user.userMetadata)});
    } catch (const SqlFailure &failure) {
        // A constraint violation becomes a plain false for the caller to answer; other database
        // errors travel on as exceptions.
        if (failure.isConstraintViolation())
            return false;
        throw;
    }
    return true;
}

// Overwrites all the listed columns at once, so start from a user that was read from the store: a
// field left empty would replace the stored value. The confirmation, creation and last sign-in
// times are not written here.
bool UserStore::save(const StoredUser &user)
{
    try {
        m_database.execute(
            QStringLiteral("UPDATE auth_users SET email = ?, password_hash = ?, user_metadata = ?, new_email = ?, "
                           "email_change_sent_at = ?, updated_at = ? WHERE id = ?"),
            {user.email, QString::fromLatin1(user.passwordHash), metadataText(user.userMetadata),
             nullIfEmpty(user.newEmail), nullIfEmpty(user.emailChangeSentAt), user.updatedAt, user.id});
    } catch (const SqlFailure &failure) {
        if (failure.isConstraintViolation())
            return false;
        throw;
    }
    return true;
}

void UserStore::recordSignIn(const QString &userId, const QString &at)
{
    // Kept apart from save, so a sign-in touches one column and cannot write back an outdated copy
    // of the others.
    m_database.execute(QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"), {at, userId});
}

QString UserStore::createSession(const QString &userId, const QString &at)
{
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_database.execute(QStringLiteral("INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)"),
                       {sessionId, userId, at});
    return sessionId;
}

bool UserStore::sessionExists(const QString &sessionId)
{
    return !m_database.query(QStringLiteral("SELECT 1 FROM auth_sessions WHERE id = ?"), {sessionId}).isEmpty();
}

void UserStore::endSession(const QString &sessionId)
{
    // Tokens go before their session, so at no point between the two statements does a token row
    // outlive its session.
    m_database.execute(QStringLiteral("DELETE FROM auth_refresh_tokens WHERE session_id = ?"), {sessionId});
    m_database.execute(QStringLiteral("DELETE FROM auth_sessions WHERE id = ?"), {sessionId});
}

void UserStore::endSessionsOfUser(const QString &userId, const QString &keptSessionId)
{
    // A null text would bind as SQL NULL, and "id <> NULL" matches nothing.
    const QString kept = keptSessionId.isNull() ? QStringLiteral("") : keptSessionId;
    // Both deletes also filter by user, so the kept id only spares a session and never widens the
    // deletion to other users.
    m_database.execute(QStringLiteral("DELETE FROM auth_refresh_tokens WHERE user_id = ? AND session_id <> ?"),
                       {userId, kept});
    m_database.execute(QStringLiteral("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?"), {userId, kept});
}

QString UserStore::issueRefreshToken(const QString &sessionId, const QString &userId, const QString &at)
{
    const QString token = randomToken();
    m_database.execute(QStringLiteral("INSERT INTO auth_refresh_tokens (token_hash, session_id, user_id, created_at) "
                                      "VALUES (?, ?, ?, ?)"),
                       {tokenHash(token), sessionId, userId, at});
    // The only time the text is available; the table holds just its hash, so a lost token cannot
    // be read back.
    return token;
}

// Used tokens are found as well, with the flag set, so the caller must check `used` before
// accepting one.
std::optional<StoredRefreshToken> UserStore::findRefreshToken(const QString &token)
{
    const QList<QVariantList> rows = m_database.query(
        QStringLiteral("SELECT session_id, user_id, used FROM auth_refresh_tokens WHERE token_hash = ?"),
        {tokenHash(token)});
    if (rows.isEmpty())
        return std::nullopt;
    return StoredRefreshToken{rows.first().at(0).toString(), rows.first().at(1).toString(),
                              rows.first().at(2).toInt() != 0};
}

void UserStore::markRefreshTokenUsed(const QString &token)
{
    // The row stays until its session ends, which lets a later lookup tell a token presented again
    // from one that was never issued.
    m_database.execute(QStringLiteral("UPDATE auth_refresh_tokens SET used = 1 WHERE token_hash = ?"),
                       {tokenHash(token)});
}
