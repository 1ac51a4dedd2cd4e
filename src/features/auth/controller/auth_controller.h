#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class AuthRepository;

// The sign-in operation state: idle (also after a successful operation), in progress, or
// failed with the error's text. Operations never throw: a failure becomes the failed state.
class AuthController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    enum class Status
    {
        Idle,
        InProgress,
        Failed
    };
    Q_ENUM(Status)

    // The repository must outlive the controller.
    explicit AuthController(AuthRepository *repository, QObject *parent = nullptr);

    Status status() const { return m_status; }
    bool inProgress() const { return m_status == Status::InProgress; }
    QString errorText() const { return m_errorText; }

    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signUp(QString email, QString password);
    QCoro::Task<> signOut();

Q_SIGNALS:
    void changed();
    // The state turned to failed; carries the error's text.
    void failed(const QString &errorText);

private:
    // Waits for a started operation and turns its outcome into the state.
    template<typename T>
    QCoro::Task<> settle(QCoro::Task<T> operation);
    void setStatus(Status status, QString errorText = {});

    AuthRepository *m_repository;
    Status m_status = Status::Idle;
    QString m_errorText;
};
