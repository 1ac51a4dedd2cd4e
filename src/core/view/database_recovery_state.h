#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The window the program shows before anything else when the database fails its check at
// start and a sound backup exists (DatabaseRecovery.qml): what the newest backup holds, and
// putting it back in one click. The program then starts again, with the backup in place
// (restored()) or with a new, empty database (startEmptyChosen()).
class DatabaseRecoveryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program when the database is found damaged")
    Q_PROPERTY(QString backupText READ backupText CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    struct Services
    {
        // The newest sound backup: when it was made (a daily backup knows its day only) and
        // the transactions it holds.
        QDateTime backupTakenAt;
        bool backupTimeKnown = false;
        qint64 backupTransactions = 0;
        // Puts that backup in place of the damaged database, which is kept aside; throws
        // AppError when it cannot.
        std::function<QCoro::Task<>()> restore;
    };

    explicit DatabaseRecoveryState(Services services, QObject *parent = nullptr);

    // When the backup was made and how many transactions it holds.
    QString backupText() const;
    bool busy() const { return m_busy; }
    // Why the last restore failed; empty when none did.
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void restore();
    Q_INVOKABLE void startEmpty();

Q_SIGNALS:
    void changed();
    void restored();
    void startEmptyChosen();

private:
    QCoro::Task<> runRestore();

    Services m_services;
    bool m_busy = false;
    QString m_errorText;
};
