#include "features/budget/view/add_budget_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/decimal_input.h"
#include "core/time/record_time.h"
#include "core/view/screen_services.h"

#include <QPointer>
#include <QRegularExpression>

AddBudgetPageState::AddBudgetPageState(QObject *parent)
    : AddBudgetPageState(ScreenServices<AddBudgetPageState>::take(), parent)
{}

AddBudgetPageState::AddBudgetPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_accounts(m_services.accounts)
    , m_month(RecordTime(m_services.now()).monthKey())
{
    connect(&m_accounts, &AccountChoice::changed, this, &AddBudgetPageState::accountsChanged);
}

ContentView::State AddBudgetPageState::body() const
{
    return ContentView::of(m_accounts.collection(), m_accounts.names().isEmpty());
}

QString AddBudgetPageState::bodyText() const
{
    switch (body()) {
    case ContentView::State::Error:
        return QStringLiteral("加载失败: ") + m_accounts.errorText();
    case ContentView::State::Empty:
        return QStringLiteral("请先添加一个账户");
    case ContentView::State::Loading:
    case ContentView::State::Content:
        break;
    }
    return {};
}

void AddBudgetPageState::setMonth(const QString &month)
{
    if (month == m_month)
        return;
    m_month = month;
    Q_EMIT fieldsChanged();
}

void AddBudgetPageState::setLimit(const QString &limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    Q_EMIT fieldsChanged();
}

void AddBudgetPageState::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT busyChanged();
}

bool AddBudgetPageState::checkFields()
{
    // ASCII digits only: "\d" would also take full-width and other scripts' digits.
    static const QRegularExpression monthPattern(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));
    m_monthError = monthPattern.match(m_month).hasMatch() ? QString() : QStringLiteral("请输入正确的格式如 2026-08");
    if (m_limit.isEmpty()) {
        m_limitError = QStringLiteral("请输入预算金额");
    } else {
        const std::optional<double> limit = parseDecimal(m_limit);
        m_limitError = limit && *limit > 0 ? QString() : QStringLiteral("请输入有效的正数");
    }
    Q_EMIT fieldsChanged();
    return m_monthError.isEmpty() && m_limitError.isEmpty();
}

void AddBudgetPageState::saveBudget()
{
    if (m_busy || !checkFields())
        return;
    const std::optional<qint64> accountId = m_accounts.chosenId();
    if (!accountId) {
        Q_EMIT message(QStringLiteral("请选择一个账户"));
        return;
    }
    setBusy(true);
    runSave(BudgetModel({
        .month = m_month,
        .accountId = *accountId,
        .limitAmount = parseDecimal(m_limit).value_or(0),
        .usedAmount = 0,
    }));
}

QCoro::Task<> AddBudgetPageState::runSave(BudgetModel budget)
{
    QPointer<AddBudgetPageState> self(this);
    try {
        QCoro::Task<> writing = m_services.setBudget(std::move(budget));
        co_await std::move(writing);
    } catch (const AppError &error) {
        if (!self)
            co_return;
        Q_EMIT message(QStringLiteral("保存失败: ") + error.message());
        setBusy(false);
        co_return;
    }
    if (self)
        Q_EMIT closeRequested(); // the busy flag stays: the screen is going
}
