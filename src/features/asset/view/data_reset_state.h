#pragma once

#include "core/errors/app_error.h"
#include "core/view/app_context.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The account-wide actions of the asset overview's menu: the reset of all financial data with
// its typed confirmation, the local-only clear offered when the backend cannot be reached, and
// signing out.
class DataResetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString confirmationText READ confirmationText WRITE setConfirmationText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    struct Services
    {
        std::function<QCoro::Task<>()> resetAllUserData;
        std::function<QCoro::Task<>()> clearLocalCache;
        std::function<QCoro::Task<>()> signOut;
        // Restarts the states after a reset or a local clear (LedgerStates::restartAfterReset).
        std::function<void()> restartStates;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit DataResetState(QObject *parent = nullptr);
    DataResetState(Services services, QObject *parent = nullptr);

    // What the user has to type to enable the reset.
    static QString requiredConfirmation() { return QStringLiteral("确认清空"); }

    QString confirmationText() const { return m_confirmationText; }
    void setConfirmationText(const QString &text);
    bool busy() const { return m_busy; }
    // The trimmed confirmation equals 确认清空 and no reset runs.
    bool canConfirm() const;

    // True for a failure to reach or keep the connection to the backend (including an exceeded
    // time limit and a reset connection); such a failure offers the local-only clear.
    static bool isConnectionFailure(const AppError &error);

    // The reset dialog opens: an empty field, not busy.
    Q_INVOKABLE void beginReset();
    // "彻底清空": deletes every row of the user, then restarts the states.
    Q_INVOKABLE void confirmReset();
    // "仅清空本地数据": removes the offline snapshots only, then restarts the states.
    Q_INVOKABLE void clearLocalOnly();
    // The sign-out confirmation answered yes.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void changed();
    // The reset has ended, either way: the reset dialog closes.
    void resetEnded();
    // The reset could not reach the backend: the local-only clear is offered.
    void fallbackOffered();
    void message(const QString &text, AppContext::Tone tone, int durationMs);

private:
    QCoro::Task<> runReset();
    QCoro::Task<> runLocalClear();
    void setBusy(bool busy);

    Services m_services;
    QString m_confirmationText;
    bool m_busy = false;
};
