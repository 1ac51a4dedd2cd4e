#include "features/cashback/view/add_cashback_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/decimal_input.h"
#include "core/view/screen_services.h"

#include <QPointer>

AddCashbackPageState::AddCashbackPageState(QObject *parent)
    : AddCashbackPageState(ScreenServices<AddCashbackPageState>::take(), parent)
{}

AddCashbackPageState::AddCashbackPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_accounts(m_services.accounts)
{
    connect(&m_accounts, &AccountChoice::changed, this, &AddCashbackPageState::accountsChanged);
}

void AddCashbackPageState::setExpenseId(qint64 expenseId)
{
    if (expenseId == m_expenseId)
        return;
    m_expenseId = expenseId;
    Q_EMIT expenseIdChanged();
}

QString AddCashbackPageState::title() const
{
    return QStringLiteral("录入返现 (单号 #%1)").arg(m_expenseId);
}

ContentView::State AddCashbackPageState::body() const
{
    return ContentView::of(m_accounts.collection(), m_accounts.names().isEmpty());
}

QString AddCashbackPageState::bodyText() const
{
    switch (body()) {
    case ContentView::State::Error:
        return QStringLiteral("出错了: ") + m_accounts.errorText();
    case ContentView::State::Empty:
        return QStringLiteral("请先添加账户");
    case ContentView::State::Loading:
    case ContentView::State::Content:
        break;
    }
    return {};
}

void AddCashbackPageState::setAmount(const QString &amount)
{
    if (amount == m_amount)
        return;
    m_amount = amount;
    Q_EMIT fieldsChanged();
}

void AddCashbackPageState::setSaving(bool saving)
{
    m_isSaving = saving;
    Q_EMIT isSavingChanged();
}

bool AddCashbackPageState::checkFields()
{
    if (m_amount.isEmpty()) {
        m_amountError = QStringLiteral("请输入金额");
    } else {
        const std::optional<double> amount = parseDecimal(m_amount);
        m_amountError = amount && *amount > 0 ? QString() : QStringLiteral("请输入有效的正数金额");
    }
    Q_EMIT fieldsChanged();
    return m_amountError.isEmpty();
}

void AddCashbackPageState::saveCashback()
{
    if (m_isSaving || !checkFields())
        return;
    const std::optional<qint64> accountId = m_accounts.chosenId();
    if (!accountId) {
        Q_EMIT message(QStringLiteral("请选择收款账户"));
        return;
    }
    setSaving(true);
    // No time given: the record is made now, the moment of saving.
    runSave(CashbackModel({
        .expenseTransactionId = m_expenseId,
        .cashbackAmount = parseDecimal(m_amount).value_or(0),
        .receiveAccount = *accountId,
    }));
}

QCoro::Task<> AddCashbackPageState::runSave(CashbackModel cashback)
{
    QPointer<AddCashbackPageState> self(this);
    try {
        QCoro::Task<> booking = m_services.recordCashback(std::move(cashback));
        co_await std::move(booking);
    } catch (const AppError &error) {
        if (!self)
            co_return;
        Q_EMIT message(QStringLiteral("错误: ") + error.message());
        setSaving(false);
        co_return;
    }
    if (self)
        Q_EMIT closeRequested(); // isSaving stays: the form is going
}
