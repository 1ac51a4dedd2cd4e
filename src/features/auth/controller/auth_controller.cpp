#include "features/auth/controller/auth_controller.h"

#include "core/errors/app_error.h"
#include "features/auth/repository/auth_repository.h"

AuthController::AuthController(AuthRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{}

// Each operation sets the state before it starts the request.
QCoro::Task<> AuthController::signIn(QString email, QString password)
{
    setStatus(Status::InProgress);
    co_await settle(m_repository->signInWithEmailPassword(email, password));
}

QCoro::Task<> AuthController::signUp(QString email, QString password)
{
    setStatus(Status::InProgress);
    co_await settle(m_repository->signUpWithEmailPassword(email, password));
}

QCoro::Task<> AuthController::signOut()
{
    setStatus(Status::InProgress);
    co_await settle(m_repository->signOut());
}

template<typename T>
QCoro::Task<> AuthController::settle(QCoro::Task<T> operation)
{
    try {
        co_await std::move(operation);
        setStatus(Status::Idle);
    } catch (const AppError &error) {
        setStatus(Status::Failed, error.message());
    } catch (const std::exception &error) {
        setStatus(Status::Failed, QString::fromUtf8(error.what()));
    }
}

void AuthController::setStatus(Status status, QString errorText)
{
    m_status = status;
    m_errorText = std::move(errorText);
    Q_EMIT changed();
    if (status == Status::Failed)
        Q_EMIT failed(m_errorText);
}
