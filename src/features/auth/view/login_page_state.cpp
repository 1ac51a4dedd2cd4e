#include "features/auth/view/login_page_state.h"

#include "core/view/screen_services.h"
#include "features/auth/controller/auth_controller.h"

LoginPageState::LoginPageState(QObject *parent)
    : LoginPageState(ScreenServices<LoginPageState>::take(), parent)
{}

LoginPageState::LoginPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_controller(services.auth)
{
    connect(m_controller, &AuthController::changed, this, &LoginPageState::changed);
    connect(m_controller, &AuthController::failed, this,
            [this](const QString &errorText) { Q_EMIT message(QStringLiteral("操作失败: ") + errorText); });
}

void LoginPageState::setSignUpMode(bool signUpMode)
{
    if (signUpMode == m_signUpMode)
        return;
    m_signUpMode = signUpMode;
    Q_EMIT changed();
}

void LoginPageState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT changed();
}

void LoginPageState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT changed();
}

bool LoginPageState::busy() const
{
    return m_controller && m_controller->inProgress();
}

QString LoginPageState::title() const
{
    return m_signUpMode ? QStringLiteral("注册账号") : QStringLiteral("登录");
}

QString LoginPageState::submitText() const
{
    return m_signUpMode ? QStringLiteral("注 册 账 号") : QStringLiteral("登 录");
}

QString LoginPageState::switchModeText() const
{
    return m_signUpMode ? QStringLiteral("已有账号？返回登录") : QStringLiteral("还没有账号？立即注册");
}

void LoginPageState::submit()
{
    const QString email = m_email.trimmed();
    const QString password = m_password.trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        Q_EMIT message(QStringLiteral("请输入邮箱和密码"));
        return;
    }
    if (!m_controller || busy())
        return;
    // The controller turns every outcome into its state; nothing is thrown here.
    if (m_signUpMode)
        m_controller->signUp(email, password);
    else
        m_controller->signIn(email, password);
}
