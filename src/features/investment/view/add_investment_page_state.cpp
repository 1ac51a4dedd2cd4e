#include "features/investment/view/add_investment_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/decimal_input.h"
#include "core/format/number_text.h"
#include "core/view/screen_services.h"

AddInvestmentPageState::AddInvestmentPageState(QObject *parent)
    : AddInvestmentPageState(ScreenServices<AddInvestmentPageState>::take(), parent)
{}

AddInvestmentPageState::AddInvestmentPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

QStringList AddInvestmentPageState::types()
{
    return {QStringLiteral("fund"), QStringLiteral("stock"), QStringLiteral("financial_product")};
}

QStringList AddInvestmentPageState::typeLabels() const
{
    return {QStringLiteral("基金"), QStringLiteral("股票"), QStringLiteral("理财产品")};
}

QVariant AddInvestmentPageState::investment() const
{
    return m_investment ? QVariant::fromValue(*m_investment) : QVariant();
}

void AddInvestmentPageState::setInvestment(const QVariant &investment)
{
    if (investment.metaType() != QMetaType::fromType<InvestmentModel>())
        return;
    m_investment = *static_cast<const InvestmentModel *>(investment.constData());
    m_name = m_investment->name();
    m_cost = shortestNumberText(m_investment->cost());
    m_currentValue = shortestNumberText(m_investment->currentValue());
    m_fundCode = m_investment->fundCode().value_or(QString());
    m_shares = m_investment->shares() ? shortestNumberText(*m_investment->shares()) : QString();
    // A type this editor does not offer is shown as the first choice.
    m_typeIndex = std::max(0, int(types().indexOf(m_investment->type())));
    Q_EMIT investmentChanged();
    Q_EMIT fieldsChanged();
}

QString AddInvestmentPageState::title() const
{
    return editing() ? QStringLiteral("编辑投资组合") : QStringLiteral("添加投资组合");
}

QString AddInvestmentPageState::deleteQuestion() const
{
    return QStringLiteral("确定要删除“") + (m_investment ? m_investment->name() : QString()) +
        QStringLiteral("”吗？此操作不可逆。");
}

void AddInvestmentPageState::setTypeIndex(int index)
{
    if (index == m_typeIndex || index < 0 || index >= types().size())
        return;
    m_typeIndex = index;
    Q_EMIT fieldsChanged();
}

bool AddInvestmentPageState::showsCodeFields() const
{
    return type() != QLatin1String("financial_product");
}

void AddInvestmentPageState::setField(QString &field, const QString &text)
{
    if (text == field)
        return;
    field = text;
    Q_EMIT fieldsChanged();
}

void AddInvestmentPageState::setName(const QString &text)
{
    setField(m_name, text);
}
void AddInvestmentPageState::setCost(const QString &text)
{
    setField(m_cost, text);
}
void AddInvestmentPageState::setCurrentValue(const QString &text)
{
    setField(m_currentValue, text);
}
void AddInvestmentPageState::setFundCode(const QString &text)
{
    setField(m_fundCode, text);
}
void AddInvestmentPageState::setShares(const QString &text)
{
    setField(m_shares, text);
}

void AddInvestmentPageState::setFetching(bool fetching)
{
    m_fetching = fetching;
    Q_EMIT fetchingChanged();
}

bool AddInvestmentPageState::checkFields()
{
    const QString invalidNumber = QStringLiteral("无效数字");
    m_nameError = m_name.isEmpty() ? QStringLiteral("请输入名称") : QString();
    if (m_cost.isEmpty())
        m_costError = QStringLiteral("请输入成本");
    else
        m_costError = parseDecimal(m_cost) ? QString() : invalidNumber;
    m_currentValueError = !m_currentValue.isEmpty() && !parseDecimal(m_currentValue) ? invalidNumber : QString();
    Q_EMIT fieldsChanged();
    return m_nameError.isEmpty() && m_costError.isEmpty() && m_currentValueError.isEmpty();
}

InvestmentModel AddInvestmentPageState::buildInvestment() const
{
    const double cost = parseDecimal(m_cost).value_or(0);
    const QString code = m_fundCode.trimmed();
    return InvestmentModel({
        .id = m_investment ? m_investment->id() : std::nullopt,
        .name = m_name.trimmed(),
        .type = type(),
        .cost = cost,
        .currentValue = parseDecimal(m_currentValue).value_or(cost),
        .fundCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code),
        .shares = parseDecimal(m_shares),
    });
}

void AddInvestmentPageState::fetchInfo()
{
    const QString code = m_fundCode.trimmed();
    if (code.isEmpty() || m_fetching)
        return;
    setFetching(true);
    runFetch(code);
}

QCoro::Task<> AddInvestmentPageState::runFetch(QString code)
{
    QPointer<AddInvestmentPageState> self(this);
    QCoro::Task<std::optional<FundInfo>> lookup = m_services.fetchFundInfo(std::move(code));
    const std::optional<FundInfo> info = co_await std::move(lookup);
    if (!self)
        co_return;
    setFetching(false);
    if (!info) {
        Q_EMIT message(QStringLiteral("获取失败，请检查代码"));
        co_return;
    }
    m_name = info->name;
    if (const std::optional<double> shares = parseDecimal(m_shares))
        m_currentValue = fixedText(*shares * info->nav, 2);
    Q_EMIT fieldsChanged();
    Q_EMIT message(QStringLiteral("已自动填入: ") + info->name);
}

void AddInvestmentPageState::saveInvestment()
{
    // A second press while the first write runs would store the holding twice.
    if (!checkFields() || m_writing)
        return;
    try {
        runSave(buildInvestment());
    } catch (const AppError &error) {
        Q_EMIT message(QStringLiteral("错误: ") + error.message());
    }
}

QCoro::Task<> AddInvestmentPageState::runSave(InvestmentModel investment)
{
    QPointer<AddInvestmentPageState> self(this);
    const bool editing = investment.id().has_value();
    m_writing = true;
    try {
        QCoro::Task<> write = editing ? m_services.updateInvestmentFull(std::move(investment))
                                      : m_services.addInvestment(std::move(investment));
        co_await std::move(write);
    } catch (const AppError &error) {
        if (self) {
            m_writing = false;
            Q_EMIT message(QStringLiteral("错误: ") + error.message());
        }
        co_return;
    }
    if (self)
        Q_EMIT closeRequested();
}

void AddInvestmentPageState::deleteInvestment()
{
    if (!m_investment || !m_investment->id() || m_writing)
        return;
    runDelete(*m_investment->id(), m_investment->name());
}

QCoro::Task<> AddInvestmentPageState::runDelete(qint64 id, QString name)
{
    QPointer<AddInvestmentPageState> self(this);
    m_writing = true;
    try {
        QCoro::Task<> removal = m_services.deleteInvestment(id);
        co_await std::move(removal);
    } catch (const AppError &error) {
        if (self) {
            m_writing = false;
            Q_EMIT message(QStringLiteral("删除失败: ") + error.message());
        }
        co_return;
    }
    if (!self)
        co_return;
    Q_EMIT message(QStringLiteral("已删除: ") + name);
    Q_EMIT closeRequested();
}
