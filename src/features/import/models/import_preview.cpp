#include "features/import/models/import_preview.h"

#include "core/ledger/transaction_types.h"
#include "features/import/parsing/category_suggestion.h"
#include "features/transaction/models/transaction_effects.h"

#include <QHash>

ImportPreview::ImportPreview(ParsedBill bill, QList<AccountModel> accounts, ImportChoices choices,
                             QList<DuplicateFinder::Entry> ledger)
    : m_bill(std::move(bill))
    , m_accounts(std::move(accounts))
    , m_choices(std::move(choices))
    , m_ledger(std::move(ledger))
{
    m_rows.reserve(m_bill.rows.size());
    for (const BillRow &source : std::as_const(m_bill.rows))
        m_rows.append(Row{source, source.type, {}, {}, {}, false, State::New});
    m_own.resize(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        applyMapping(row);
    recheck();
}

void ImportPreview::addAccount(const AccountModel &account)
{
    m_accounts.prepend(account); // newest first, as the list comes from the backend
}

bool ImportPreview::accountExists(qint64 accountId) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                       [accountId](const AccountModel &account) { return account.id() == accountId; });
}

// An account named like the text: the same name, else the longest name within the text
// ("招商银行" in "招商银行储蓄卡(1234)"), else the first name holding the text ("零钱" in
// "微信零钱").
std::optional<qint64> ImportPreview::guessedAccount(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    const AccountModel *within = nullptr;
    const AccountModel *holding = nullptr;
    for (const AccountModel &account : m_accounts) {
        const QString &name = account.name();
        if (name == text)
            return account.id();
        if (name.size() >= 2 && text.contains(name) && (!within || name.size() > within->name().size()))
            within = &account;
        if (!holding && text.size() >= 2 && name.contains(text))
            holding = &account;
    }
    if (within)
        return within->id();
    return holding ? holding->id() : std::nullopt;
}

std::optional<qint64> ImportPreview::accountFor(const QString &method) const
{
    const auto remembered = m_choices.accounts.constFind(method);
    if (remembered != m_choices.accounts.cend() && accountExists(*remembered))
        return *remembered;
    return guessedAccount(method);
}

// Before any choice: the row's own category when it was read with this type (the suggestion
// for a payment app's category, our export's category as it was), else the suggestion.
QString ImportPreview::defaultCategory(const BillRow &source, const QString &type)
{
    if (source.type == type && !source.category.isEmpty())
        return source.category;
    return suggestedCategory(type, source.sourceCategory);
}

QString ImportPreview::categoryFor(const QString &type, const QString &sourceCategory) const
{
    const auto remembered = m_choices.categories.constFind(ImportChoices::categoryKey(type, sourceCategory));
    if (remembered != m_choices.categories.cend())
        return *remembered;
    for (const Row &row : m_rows) {
        if (row.type == type && row.source.sourceCategory == sourceCategory)
            return defaultCategory(row.source, type);
    }
    return suggestedCategory(type, sourceCategory);
}

void ImportPreview::applyMapping(int index)
{
    Row &row = m_rows[index];
    const OwnChoices &own = m_own.at(index);
    const BillRow &source = row.source;
    const bool transfer = row.type == TransactionTypes::transfer;
    if (!own.account)
        row.account = accountFor(source.method);
    if (!own.toAccount) {
        // A move between own funds names the other side as its counterparty ("余额宝").
        row.toAccount = !transfer        ? std::nullopt
            : !source.toMethod.isEmpty() ? accountFor(source.toMethod)
                                         : guessedAccount(source.counterparty);
        if (row.toAccount == row.account && source.toMethod.isEmpty())
            row.toAccount.reset();
    }
    if (!own.category) {
        const auto remembered =
            m_choices.categories.constFind(ImportChoices::categoryKey(row.type, source.sourceCategory));
        if (transfer)
            row.category = source.type == TransactionTypes::transfer ? source.category : QString();
        else if (remembered != m_choices.categories.cend())
            row.category = *remembered;
        else
            row.category = defaultCategory(source, row.type);
    }
}

void ImportPreview::recheck()
{
    DuplicateFinder finder(m_ledger);
    for (int index = 0; index < m_rows.size(); ++index) {
        Row &row = m_rows[index];
        const OwnChoices &own = m_own.at(index);
        const bool waitsForTick = row.source.skip == BillRow::Skip::Neutral && own.ticked != true;
        if (!row.bookable() || waitsForTick) {
            row.state = State::Skipped;
            row.ticked = false;
            continue;
        }
        const bool duplicate = finder.takeDuplicate(duplicateEntryOf(transactionOf(row)));
        row.state = duplicate ? State::Duplicate : State::New;
        row.ticked = own.ticked.value_or(!duplicate);
    }
}

QList<ImportPreview::MethodUse> ImportPreview::methods() const
{
    QList<MethodUse> uses;
    QHash<QString, qsizetype> positions;
    const auto count = [&](const QString &method) {
        const auto found = positions.constFind(method);
        if (found != positions.cend()) {
            ++uses[*found].rows;
            return;
        }
        positions.insert(method, uses.size());
        uses.append({method, 1});
    };
    for (const Row &row : m_rows) {
        if (!row.bookable())
            continue;
        count(row.source.method);
        if (!row.source.toMethod.isEmpty())
            count(row.source.toMethod);
    }
    return uses;
}

void ImportPreview::setAccountFor(const QString &method, std::optional<qint64> accountId)
{
    if (accountId)
        m_choices.accounts.insert(method, *accountId);
    else
        m_choices.accounts.remove(method);
    for (int index = 0; index < m_rows.size(); ++index) {
        const BillRow &source = m_rows.at(index).source;
        if (source.method == method || source.toMethod == method)
            applyMapping(index);
    }
    recheck();
}

QList<ImportPreview::CategoryUse> ImportPreview::sourceCategories() const
{
    QList<CategoryUse> uses;
    QHash<QString, qsizetype> positions;
    for (const Row &row : m_rows) {
        if (!row.bookable() || row.type == TransactionTypes::transfer)
            continue;
        const QString key = ImportChoices::categoryKey(row.type, row.source.sourceCategory);
        const auto found = positions.constFind(key);
        if (found != positions.cend()) {
            ++uses[*found].rows;
            continue;
        }
        positions.insert(key, uses.size());
        uses.append({row.type, row.source.sourceCategory, 1});
    }
    return uses;
}

void ImportPreview::setCategoryFor(const QString &type, const QString &sourceCategory, const QString &category)
{
    m_choices.categories.insert(ImportChoices::categoryKey(type, sourceCategory), category);
    for (int index = 0; index < m_rows.size(); ++index) {
        const Row &row = m_rows.at(index);
        if (row.type == type && row.source.sourceCategory == sourceCategory && !m_own.at(index).category)
            m_rows[index].category = category;
    }
}

void ImportPreview::setTicked(int row, bool ticked)
{
    if (!m_rows.at(row).bookable())
        return;
    m_own[row].ticked = ticked;
    recheck();
}

void ImportPreview::setType(int row, const QString &type)
{
    m_rows[row].type = type;
    m_own[row].toAccount = false;
    m_own[row].category = false;
    applyMapping(row);
    recheck();
}

void ImportPreview::setAccount(int row, std::optional<qint64> accountId)
{
    m_own[row].account = true;
    m_rows[row].account = accountId;
    recheck();
}

void ImportPreview::setToAccount(int row, std::optional<qint64> accountId)
{
    m_own[row].toAccount = true;
    m_rows[row].toAccount = accountId;
}

void ImportPreview::setCategory(int row, const QString &category)
{
    m_own[row].category = true;
    m_rows[row].category = category;
}

int ImportPreview::count(State state) const
{
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [state](const Row &row) { return row.state == state; }));
}

int ImportPreview::tickedCount() const
{
    return static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.ticked; }));
}

std::optional<QString> ImportPreview::blocker() const
{
    if (tickedCount() == 0)
        return QStringLiteral("没有勾选要导入的交易");
    for (const Row &row : m_rows) {
        if (!row.ticked)
            continue;
        if (!row.account)
            return QStringLiteral("文件第 %1 行还没有选择账户").arg(row.source.line);
        if (row.type == TransactionTypes::transfer && !row.toAccount)
            return QStringLiteral("文件第 %1 行还没有选择转入账户").arg(row.source.line);
        if (row.type == TransactionTypes::transfer && row.toAccount == row.account)
            return QStringLiteral("文件第 %1 行的转出和转入是同一个账户").arg(row.source.line);
    }
    return std::nullopt;
}

QList<ImportPreview::AccountChange> ImportPreview::accountChanges() const
{
    QHash<qint64, double> changes;
    for (const Row &row : m_rows) {
        if (!row.ticked)
            continue;
        for (const TransactionEffects::Balance &balance : TransactionEffects::of(transactionOf(row)).balances)
            changes[balance.accountId] += balance.change;
    }
    QList<AccountChange> ordered;
    for (const AccountModel &account : m_accounts) {
        if (account.id() && changes.contains(*account.id()))
            ordered.append({*account.id(), changes.take(*account.id())});
    }
    return ordered;
}

QList<TransactionModel> ImportPreview::transactions() const
{
    QList<TransactionModel> transactions;
    for (const Row &row : m_rows) {
        if (row.ticked)
            transactions.append(transactionOf(row));
    }
    return transactions;
}

TransactionModel ImportPreview::transactionOf(const Row &row) const
{
    TransactionModel::Fields fields;
    fields.amount = row.source.amount;
    fields.type = row.type;
    fields.time = row.source.time;
    if (row.type == TransactionTypes::income) {
        fields.toAccount = row.account;
    } else {
        fields.fromAccount = row.account;
        if (row.type == TransactionTypes::transfer)
            fields.toAccount = row.toAccount;
    }
    if (!row.category.isEmpty())
        fields.category = row.category;
    const QString description = row.source.description();
    if (!description.isEmpty())
        fields.description = description;
    if (!row.source.orderId.isEmpty())
        fields.orderId = row.source.orderId;
    return TransactionModel(std::move(fields));
}

DuplicateFinder::Entry ImportPreview::duplicateEntryOf(const TransactionModel &transaction)
{
    const std::optional<qint64> account =
        transaction.type() == TransactionTypes::income ? transaction.toAccount() : transaction.fromAccount();
    return {account, transaction.type(), transaction.amount(), transaction.time().microsecondsSinceEpoch() / 1000,
            transaction.orderId().value_or(QString())};
}
