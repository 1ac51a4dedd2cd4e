#include "features/account/view/add_account_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/decimal_input.h"
#include "core/format/number_text.h"
#include "core/view/screen_services.h"

AddAccountPageState::AddAccountPageState(QObject *parent)
    : AddAccountPageState(ScreenServices<AddAccountPageState>::take(), parent)
{}

AddAccountPageState::AddAccountPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

QVariant AddAccountPageState::account() const
{
    return m_account ? QVariant::fromValue(*m_account) : QVariant();
}

void AddAccountPageState::setAccount(const QVariant &account)
{
    if (account.metaType() != QMetaType::fromType<AccountModel>())
        return;
    m_account = *static_cast<const AccountModel *>(account.constData());
    m_name = m_account->name();
    m_balance = shortestNumberText(m_account->balance());
    Q_EMIT accountChanged();
    Q_EMIT fieldsChanged();
}

QString AddAccountPageState::title() const
{
    return editing() ? QStringLiteral("编辑账户") : QStringLiteral("添加账户");
}

QString AddAccountPageState::deleteQuestion() const
{
    return QStringLiteral("确定要删除账户“") + (m_account ? m_account->name() : QString()) +
        QStringLiteral("”吗？\n\n注意：删除后该账户相关的月度预算将被移除，但历史账单流水仍将保留。此操作不可逆。");
}

void AddAccountPageState::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT fieldsChanged();
}

void AddAccountPageState::setBalance(const QString &balance)
{
    if (balance == m_balance)
        return;
    m_balance = balance;
    Q_EMIT fieldsChanged();
}

void AddAccountPageState::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT busyChanged();
}

bool AddAccountPageState::checkFields()
{
    m_nameError = m_name.isEmpty() ? QStringLiteral("请输入账户名称") : QString();
    if (m_balance.isEmpty())
        m_balanceError = QStringLiteral("请输入当前余额");
    else if (!parseDecimal(m_balance))
        m_balanceError = QStringLiteral("请输入有效的数字");
    else
        m_balanceError.clear();
    Q_EMIT fieldsChanged();
    return m_nameError.isEmpty() && m_balanceError.isEmpty();
}

AccountModel AddAccountPageState::buildAccount() const
{
    return AccountModel({
        .id = m_account ? m_account->id() : std::nullopt,
        .name = m_name.trimmed(),
        .type = m_account ? m_account->type() : QStringLiteral("default"),
        .balance = parseDecimal(m_balance).value_or(0),
        .currency = m_account ? m_account->currency() : QStringLiteral("CNY"),
    });
}

void AddAccountPageState::saveAccount()
{
    if (!checkFields() || m_busy)
        return;
    setBusy(true);
    runSave();
}

QCoro::Task<> AddAccountPageState::runSave()
{
    QPointer<AddAccountPageState> self(this);
    try {
        AccountModel account = buildAccount();
        if (editing()) {
            QCoro::Task<bool> update = m_services.updateAccount(std::move(account));
            co_await std::move(update);
        } else {
            QCoro::Task<qint64> create = m_services.createAccount(std::move(account));
            co_await std::move(create);
        }
    } catch (const AppError &error) {
        if (!self)
            co_return;
        Q_EMIT message(QStringLiteral("错误: ") + error.message());
        setBusy(false);
        co_return;
    }
    if (self)
        Q_EMIT closeRequested(); // the busy flag stays: the screen is going
}

void AddAccountPageState::deleteAccount()
{
    if (m_busy || !m_account || !m_account->id())
        return;
    setBusy(true);
    runDelete(*m_account->id(), m_account->name());
}

QCoro::Task<> AddAccountPageState::runDelete(qint64 id, QString name)
{
    QPointer<AddAccountPageState> self(this);
    try {
        QCoro::Task<qint64> removal = m_services.deleteAccount(id);
        co_await std::move(removal);
    } catch (const AppError &error) {
        if (!self)
            co_return;
        Q_EMIT message(QStringLiteral("删除失败: ") + error.message());
        setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    Q_EMIT message(QStringLiteral("已删除账户: ") + name);
    Q_EMIT closeRequested();
}
