#pragma once

#include "features/account/models/account_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The account editor: a new account, or the one passed along with the navigation. Its fields
// are checked only on save; save and delete write through the account repository, and the
// screen closes after either succeeds.
class AddAccountPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY accountChanged)
    Q_PROPERTY(QString title READ title NOTIFY accountChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY accountChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString balance READ balance WRITE setBalance NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString balanceError READ balanceError NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Services
    {
        std::function<QCoro::Task<qint64>(AccountModel)> createAccount;
        std::function<QCoro::Task<bool>(AccountModel)> updateAccount;
        std::function<QCoro::Task<qint64>(qint64)> deleteAccount;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AddAccountPageState(QObject *parent = nullptr);
    AddAccountPageState(Services services, QObject *parent = nullptr);

    // The edited account (an AccountModel) or nothing for a new one; prefills the fields.
    QVariant account() const;
    void setAccount(const QVariant &account);
    bool editing() const { return m_account.has_value(); }
    QString title() const;
    QString deleteQuestion() const;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString balance() const { return m_balance; }
    void setBalance(const QString &balance);
    QString nameError() const { return m_nameError; }
    QString balanceError() const { return m_balanceError; }
    bool busy() const { return m_busy; }

    // The record the fields describe; throws AppError when it cannot be built (a blank name).
    AccountModel buildAccount() const;

    // The save button: checks the fields, then creates or rewrites the account.
    Q_INVOKABLE void saveAccount();
    // The delete confirmation answered yes.
    Q_INVOKABLE void deleteAccount();

Q_SIGNALS:
    void accountChanged();
    void fieldsChanged();
    void busyChanged();
    void message(const QString &text);
    // Saved or deleted: the editor goes back.
    void closeRequested();

private:
    bool checkFields();
    void setBusy(bool busy);
    QCoro::Task<> runSave();
    QCoro::Task<> runDelete(qint64 id, QString name);

    Services m_services;
    std::optional<AccountModel> m_account;
    QString m_name;
    QString m_balance;
    QString m_nameError;
    QString m_balanceError;
    bool m_busy = false;
};
