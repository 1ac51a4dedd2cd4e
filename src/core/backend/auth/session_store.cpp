#include "core/backend/auth/session_store.h"

#include "core/logging/log_categories.h"
#include "core/store/credential_store.h"

#include <QJsonDocument>
#include <QtGlobal>

namespace {
const QString sessionKey = QStringLiteral("pennyloft_session");
// Windows keeps at most this many bytes in one credential.
constexpr qsizetype credentialLimit = 2560;
} // namespace

SessionStore::SessionStore(CredentialStore *credentials)
    : m_credentials(credentials)
{}

QCoro::Task<std::optional<Session>> SessionStore::load()
{
    const std::optional<QString> text = co_await m_credentials->read(sessionKey);
    if (!text)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    std::optional<Session> session = document.isObject() ? Session::fromStored(document.object()) : std::nullopt;
    if (!session)
        qCWarning(lcBackend, "The stored sign-in session cannot be read; starting signed out");
    co_return session;
}

QCoro::Task<bool> SessionStore::save(Session session)
{
    const QString text = QString::fromUtf8(QJsonDocument(session.toStored()).toJson(QJsonDocument::Compact));
    if (text.toUtf8().size() > credentialLimit)
        qCWarning(lcBackend, "The sign-in session is larger than a Windows credential can hold");
    const bool kept = co_await m_credentials->write(sessionKey, text);
    co_return kept;
}

QCoro::Task<> SessionStore::clear()
{
    co_await m_credentials->remove(sessionKey);
}
