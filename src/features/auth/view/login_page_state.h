#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthController;

// The sign-in screen, which doubles as the sign-up screen: its mode, its two fields, and what
// pressing the main button does. Where the user goes afterwards is the route guard's business.
class LoginPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signUpMode READ signUpMode WRITE setSignUpMode NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString submitText READ submitText NOTIFY changed)
    Q_PROPERTY(QString switchModeText READ switchModeText NOTIFY changed)

public:
    struct Services
    {
        AuthController *auth = nullptr;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit LoginPageState(QObject *parent = nullptr);
    explicit LoginPageState(Services services, QObject *parent = nullptr);

    bool signUpMode() const { return m_signUpMode; }
    void setSignUpMode(bool signUpMode);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool busy() const;

    QString title() const;
    QString submitText() const;
    QString switchModeText() const;

    Q_INVOKABLE void switchMode() { setSignUpMode(!m_signUpMode); }
    // The main button: checks the fields, then signs in or up.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    // A transient message for the bottom of the window.
    void message(const QString &text);

private:
    QPointer<AuthController> m_controller;
    bool m_signUpMode = false;
    QString m_email;
    QString m_password;
};
