#include "features/transaction/view/add_transaction_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/number_text.h"
#include "core/ledger/budget_transfer.h"
#include "core/ledger/transaction_types.h"
#include "core/store/preferences_store.h"
#include "core/view/screen_services.h"
#include "features/account/controller/accounts_provider.h"
#include "features/transaction/view/amount_keypad.h"
#include "features/transaction/view/transaction_categories.h"

AddTransactionPageState::AddTransactionPageState(QObject *parent)
    : AddTransactionPageState(ScreenServices<AddTransactionPageState>::take(), parent)
{}

AddTransactionPageState::AddTransactionPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(services.ledger))
    , m_store(services.store)
    , m_selectedType(TransactionTypes::expense)
    , m_expenseCategories(TransactionCategories::builtInExpense())
    , m_incomeCategories(TransactionCategories::builtInIncome())
{
    if (AccountsProvider *accounts = services.accounts) {
        setAccounts(accounts->value());
        connect(accounts, &AccountsProvider::changed, this, [this, accounts] { setAccounts(accounts->value()); });
    }
}

void AddTransactionPageState::open(const QVariant &extra)
{
    std::optional<TransactionModel> editing;
    // Compared by type: the record has no default value, so QVariant cannot convert to it.
    if (extra.metaType() == QMetaType::fromType<TransactionModel>())
        editing = *static_cast<const TransactionModel *>(extra.constData());
    openAndLoad(std::move(editing));
}

QCoro::Task<> AddTransactionPageState::openAndLoad(std::optional<TransactionModel> editing)
{
    m_editing = editing;
    if (editing) {
        m_selectedType = editing->type();
        m_amountText = shortestNumberTextWithoutPointZero(editing->amount());
        m_fromAccountId = editing->fromAccount();
        m_toAccountId = editing->toAccount();
        m_selectedCategory = editing->category().value_or(QStringLiteral("其他"));
        m_description = editing->description().value_or(QString());
        m_includeInBudget = BudgetTransfer::countsAgainstBudget(m_selectedCategory);
    }
    Q_EMIT changed();

    // The stored lists; a list that cannot be read leaves its built-in one in place.
    QPointer<AddTransactionPageState> self(this);
    if (m_store) {
        QCoro::Task<std::optional<QStringList>> expenseRead =
            TransactionCategories::readStoredList(m_store, TransactionTypes::expense);
        const std::optional<QStringList> expense = co_await std::move(expenseRead);
        if (!self)
            co_return;
        QCoro::Task<std::optional<QStringList>> incomeRead =
            TransactionCategories::readStoredList(m_store, TransactionTypes::income);
        const std::optional<QStringList> income = co_await std::move(incomeRead);
        if (!self)
            co_return;
        if (expense)
            m_expenseCategories = *expense;
        if (income)
            m_incomeCategories = *income;
    }
    keepCategoryInList();
    Q_EMIT changed();
}

void AddTransactionPageState::setAccounts(QList<AccountModel> accounts)
{
    m_accounts = std::move(accounts);
    Q_EMIT changed();
}

QString AddTransactionPageState::title() const
{
    return editMode() ? QStringLiteral("编辑流水") : QStringLiteral("记一笔");
}

QString AddTransactionPageState::saveText() const
{
    return editMode() ? QStringLiteral("保存") : QStringLiteral("记账");
}

std::optional<QString> AddTransactionPageState::accountName(std::optional<qint64> id) const
{
    if (!id)
        return std::nullopt;
    for (const AccountModel &account : m_accounts) {
        if (account.id() == id)
            return account.name();
    }
    return std::nullopt;
}

QString AddTransactionPageState::nameOrPlaceholder(std::optional<qint64> id, const QString &placeholder) const
{
    return accountName(id).value_or(placeholder);
}

QString AddTransactionPageState::accountBoxText() const
{
    const auto id = m_selectedType == TransactionTypes::expense ? m_fromAccountId : m_toAccountId;
    return nameOrPlaceholder(id, QStringLiteral("请选择账户"));
}

bool AddTransactionPageState::accountBoxEmpty() const
{
    return !accountName(m_selectedType == TransactionTypes::expense ? m_fromAccountId : m_toAccountId);
}

QString AddTransactionPageState::fromAccountText() const
{
    return nameOrPlaceholder(m_fromAccountId, QStringLiteral("选择转出"));
}

QString AddTransactionPageState::toAccountText() const
{
    return nameOrPlaceholder(m_toAccountId, QStringLiteral("选择转入"));
}

void AddTransactionPageState::setIncludeInBudget(bool on)
{
    if (on == m_includeInBudget)
        return;
    m_includeInBudget = on;
    Q_EMIT changed();
}

void AddTransactionPageState::setDescription(const QString &text)
{
    if (text == m_description)
        return;
    m_description = text;
    Q_EMIT changed();
}

void AddTransactionPageState::setNewCategoryText(const QString &text)
{
    if (text == m_newCategoryText)
        return;
    m_newCategoryText = text;
    Q_EMIT changed();
}

QString AddTransactionPageState::addCategoryTitle() const
{
    return QStringLiteral("添加") +
        (m_selectedType == TransactionTypes::expense ? QStringLiteral("支出") : QStringLiteral("收入")) +
        QStringLiteral("分类");
}

QStringList AddTransactionPageState::categoriesOf(const QString &type) const
{
    return type == TransactionTypes::expense ? m_expenseCategories : m_incomeCategories;
}

void AddTransactionPageState::keepCategoryInList()
{
    const QStringList list = categoriesOf(m_selectedType);
    if (!list.contains(m_selectedCategory) && !list.isEmpty())
        m_selectedCategory = list.first();
}

void AddTransactionPageState::pressKey(const QString &key)
{
    const QString next = applyAmountKey(m_amountText, key);
    if (next == m_amountText)
        return;
    m_amountText = next;
    Q_EMIT changed();
}

void AddTransactionPageState::selectType(const QString &type)
{
    if (type != TransactionTypes::expense && type != TransactionTypes::income && type != TransactionTypes::transfer)
        return;
    m_selectedType = type;
    keepCategoryInList();
    Q_EMIT changed();
}

void AddTransactionPageState::selectCategory(const QString &category)
{
    if (category == m_selectedCategory)
        return;
    m_selectedCategory = category;
    Q_EMIT changed();
}

QString AddTransactionPageState::categoryIcon(const QString &category) const
{
    return TransactionCategories::iconName(category);
}

void AddTransactionPageState::swapAccounts()
{
    if (!canSwap())
        return;
    std::swap(m_fromAccountId, m_toAccountId);
    Q_EMIT changed();
}

void AddTransactionPageState::showSelectAccountSheet(bool fromSide)
{
    m_picker.open(m_accounts, m_selectedType, fromSide ? AccountPickerModel::Side::From : AccountPickerModel::Side::To,
                  m_fromAccountId, m_toAccountId);
    Q_EMIT accountPickerRequested();
}

void AddTransactionPageState::chooseAccount(int row)
{
    const std::optional<qint64> id = m_picker.accountIdAt(row);
    if (!id)
        return;
    const bool fromSide = m_picker.side() == AccountPickerModel::Side::From;
    const bool transfer = m_selectedType == TransactionTypes::transfer;
    if (transfer && id == (fromSide ? m_toAccountId : m_fromAccountId)) {
        warn(QStringLiteral("转出账户与转入账户不能相同"));
        return;
    }
    (fromSide ? m_fromAccountId : m_toAccountId) = id;
    Q_EMIT changed();
    Q_EMIT accountPickerDone();
    if (transfer && fromSide && !m_toAccountId)
        showSelectAccountSheet(false);
}

bool AddTransactionPageState::addCustomCategory()
{
    const QString name = m_newCategoryText.trimmed();
    if (name.isEmpty())
        return false;
    QStringList &list = m_selectedType == TransactionTypes::expense ? m_expenseCategories : m_incomeCategories;
    list = TransactionCategories::withCategory(list, name);
    // Not awaited: the chip is there at once, and a failed write only loses it on this computer.
    if (m_store)
        m_store->setStringList(TransactionCategories::storageKey(m_selectedType), list);
    m_selectedCategory = name;
    m_newCategoryText.clear();
    Q_EMIT changed();
    return true;
}

void AddTransactionPageState::save()
{
    saveTransaction();
}

QCoro::Task<> AddTransactionPageState::saveTransaction()
{
    bool parsed = false;
    const double amount = m_amountText.toDouble(&parsed);
    if (!parsed || !(amount > 0)) {
        warn(QStringLiteral("请输入有效金额"));
        co_return;
    }
    const QString &type = m_selectedType;
    if (type == TransactionTypes::transfer) {
        if (!m_fromAccountId) {
            warn(QStringLiteral("请选择转出账户"));
            co_return;
        }
        if (!m_toAccountId) {
            warn(QStringLiteral("请选择转入账户"));
            co_return;
        }
        if (m_fromAccountId == m_toAccountId) {
            warn(QStringLiteral("转出账户与转入账户不能相同"));
            co_return;
        }
    } else if (type == TransactionTypes::expense && !m_fromAccountId) {
        warn(QStringLiteral("请选择支出账户"));
        co_return;
    } else if (type == TransactionTypes::income && !m_toAccountId) {
        warn(QStringLiteral("请选择收入账户"));
        co_return;
    }
    if (m_saveInProgress)
        co_return;
    m_saveInProgress = true;
    m_isSaving = true;
    Q_EMIT changed();

    const bool transfer = type == TransactionTypes::transfer;
    std::optional<QString> category;
    if (!transfer)
        category = m_selectedCategory;
    else if (m_includeInBudget)
        category = BudgetTransfer::category;
    TransactionModel record({
        .id = m_editing ? m_editing->id() : std::nullopt,
        .fromAccount = type == TransactionTypes::income ? std::nullopt : m_fromAccountId,
        .toAccount = type == TransactionTypes::expense ? std::nullopt : m_toAccountId,
        .amount = amount,
        .type = type,
        .category = category,
        .description = m_description.trimmed(),
        .time = m_editing ? m_editing->time() : RecordTime::now(),
        // An imported entry stays in its import, so undoing that import still removes it.
        .batchId = m_editing ? m_editing->batchId() : std::nullopt,
        .orderId = m_editing ? m_editing->orderId() : std::nullopt,
    });

    const bool isEdit = editMode();
    // The restart runs even when the screen was closed meanwhile, so it must not live in it.
    const std::function<void()> restartCollections = m_actions.restartCollections;
    QPointer<AddTransactionPageState> self(this);
    try {
        QCoro::Task<TransactionModel> saving = m_actions.saveTransaction(isEdit, m_editing, record);
        co_await std::move(saving);
    } catch (const AppError &error) {
        if (!self || m_closed)
            co_return;
        m_saveInProgress = false;
        m_isSaving = false;
        Q_EMIT changed();
        Q_EMIT message(QStringLiteral("错误: ") + error.message(), AppContext::Tone::Plain, 4000);
        co_return;
    }
    if (restartCollections)
        restartCollections();
    if (!self || m_closed)
        co_return;
    Q_EMIT message(isEdit ? QStringLiteral("修改已保存") : QStringLiteral("记账成功！"), AppContext::Tone::Success,
                   1000);
    if (self)
        Q_EMIT saved();
}
