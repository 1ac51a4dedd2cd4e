#include "features/auth/repository/auth_repository.h"

#include "core/backend/backend_client.h"

AuthRepository::AuthRepository(BackendClient *client)
    : m_client(client)
{}

QCoro::Task<AuthResponse> AuthRepository::signInWithEmailPassword(QString email, QString password)
{
    co_return co_await m_client->auth().signInWithPassword(std::move(email), std::move(password));
}

QCoro::Task<AuthResponse> AuthRepository::signUpWithEmailPassword(QString email, QString password)
{
    co_return co_await m_client->auth().signUp(std::move(email), std::move(password));
}

QCoro::Task<> AuthRepository::signOut()
{
    co_await m_client->auth().signOut();
}
