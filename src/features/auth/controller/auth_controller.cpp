#include "features/auth/controller/auth_controller.h"

#include "core/errors/app_error.h"
#include "features/auth/repository/auth_repository.h"

AuthController::AuthController(AuthRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{
}

QCoro::Task<> AuthController::signIn(QString email, QString password)
{
    co_await run([this, email, password]() -> QCoro::Task<> {
        co_await m_repository->signInWithEmailPassword(email, password);
    });
}

QCoro::Task<> AuthController::signUp(QString email, QString password)
{
    co_await run([this, email, password]() -> QCoro::Task<> {
        co_await m_repository->signUpWithEmailPassword(email, password);
    });
}

QCoro::Task<> AuthController::signOut()
{
    co_await run([this]() -> QCoro::Task<> { co_await m_repository->signOut(); });
}

QCoro::Task<> AuthController::run(std::function<QCoro::Task<>()> operation)
{
    setStatus(Status::InProgress);
    try {
        co_await operation();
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
