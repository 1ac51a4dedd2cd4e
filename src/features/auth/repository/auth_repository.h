#pragma once

#include "core/backend/auth/session.h"

#include <QCoroTask>
#include <QString>

class BackendClient;

// The thin layer over the backend's sign-in service.
class AuthRepository
{
public:
    // The client must outlive the repository.
    explicit AuthRepository(BackendClient *client);

    QCoro::Task<AuthResponse> signInWithEmailPassword(QString email, QString password);
    QCoro::Task<AuthResponse> signUpWithEmailPassword(QString email, QString password);
    QCoro::Task<> signOut();

private:
    BackendClient *m_client;
};
