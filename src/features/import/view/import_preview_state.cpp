/*
 * Turns an ImportPreview into the texts and option lists that QML binds to, and passes the user's
 * edits back to it. The getters compute from m_preview at each read and give empty results when
 * there is none. An edit changes the preview first and then calls previewChanged(), which
 * refreshes the table rows and emits changed for the rest. Edits to a mapping also emit
 * choicesEdited, on which the page's state saves the choices.
 */
#include "features/import/view/import_preview_state.h"

#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"

#include <QPointer>

namespace {

// The minus comes from moneyText() itself, so only the plus is added here: 8000 gives "+8000.00"
// and -28 gives "-28.00".
QString signedMoney(double change)
{
    const QString text = moneyText(change);
    // Rounded first: a change that rounds to zero gets no sign.
    return text.startsWith(u'-') || text == moneyText(0) ? text : u'+' + text;
}

// QML has no optional, so -1 stands for no account on that side. This turns it back: -1 becomes
// nullopt, while 0 and above are taken as ids. The value_or(-1) calls below go the other way.
std::optional<qint64> chosenAccount(qint64 accountId)
{
    return accountId >= 0 ? std::optional(accountId) : std::nullopt;
}

} // namespace

ImportPreviewState::ImportPreviewState(CreateAccount createAccount, QObject *parent)
    : QObject(parent)
    , m_createAccount(std::move(createAccount))
{}

void ImportPreviewState::setCategories(QStringList expense, QStringList income)
{
    m_expenseCategories = std::move(expense);
    m_incomeCategories = std::move(income);
    Q_EMIT changed();
}

void ImportPreviewState::show(std::unique_ptr<ImportPreview> preview)
{
    // The row model holds a bare pointer, so it is moved to the new preview while the old one
    // still exists. The assignment below destroys the old one, and in the other order the model
    // would point at freed memory in between.
    m_rows.setPreview(preview.get());
    m_preview = std::move(preview);
    Q_EMIT changed();
}

void ImportPreviewState::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    // canImport() depends on this flag, so its binding needs the signal as well.
    m_editable = editable;
    Q_EMIT changed();
}

bool ImportPreviewState::hasRow(int row) const
{
    // False without a preview too, so a caller that has passed this check may use m_preview and
    // the row directly.
    return m_preview && row >= 0 && row < m_preview->rows().size();
}

void ImportPreviewState::previewChanged()
{
    // The table listens to its own model and not to changed, so both have to be told. The edits
    // leave the number of rows alone, which is why a refresh is enough.
    m_rows.refresh();
    Q_EMIT changed();
}

QString ImportPreviewState::summaryText() const
{
    if (!m_preview)
        return {};
    return QStringLiteral("共 %1 笔：新 %2 · 重复 %3 · 跳过 %4")
        .arg(m_preview->rows().size())
        .arg(m_preview->count(ImportPreview::State::New))
        .arg(m_preview->count(ImportPreview::State::Duplicate))
        .arg(m_preview->count(ImportPreview::State::Skipped));
}

QVariantList ImportPreviewState::accountOptions() const
{
    QVariantList options;
    if (!m_preview)
        return options;
    for (const AccountModel &account : m_preview->accounts())
        options.append(
            QVariantMap{{QStringLiteral("id"), account.id().value_or(-1)}, {QStringLiteral("name"), account.name()}});
    return options;
}

QVariantList ImportPreviewState::methodMappings() const
{
    QVariantList mappings;
    if (!m_preview)
        return mappings;
    for (const ImportPreview::MethodUse &use : m_preview->methods()) {
        // method stays as the bill has it, even when empty, because it is the key that mapMethod()
        // expects. Only label gets the placeholder text.
        mappings.append(QVariantMap{
            {QStringLiteral("method"), use.method},
            {QStringLiteral("label"), use.method.isEmpty() ? QStringLiteral("（未注明）") : use.method},
            {QStringLiteral("rows"), use.rows},
            {QStringLiteral("accountId"), m_preview->accountFor(use.method).value_or(-1)},
        });
    }
    return mappings;
}

QVariantList ImportPreviewState::categoryMappings() const
{
    QVariantList mappings;
    if (!m_preview)
        return mappings;
    for (const ImportPreview::CategoryUse &use : m_preview->sourceCategories()) {
        // styleOf() gives null for a type it does not know; the raw type is shown then.
        const TransactionTypes::Style *style = TransactionTypes::styleOf(use.type);
        const QString category = m_preview->categoryFor(use.type, use.source);
        mappings.append(QVariantMap{
            {QStringLiteral("type"), use.type},
            {QStringLiteral("typeText"), style ? style->word : use.type},
            {QStringLiteral("source"), use.source},
            {QStringLiteral("label"), use.source.isEmpty() ? QStringLiteral("（无分类）") : use.source},
            {QStringLiteral("rows"), use.rows},
            {QStringLiteral("category"), category},
            {QStringLiteral("options"), categoryOptions(use.type, category)},
        });
    }
    return mappings;
}

QStringList ImportPreviewState::categoryOptions(const QString &type, const QString &current) const
{
    // Every type other than income gets the expense list.
    QStringList options = type == TransactionTypes::income ? m_incomeCategories : m_expenseCategories;
    // A category can come from the bill or from saved choices and be missing from the user's list.
    // Without this the selection would have no entry to show. The list is a copy, so the stored
    // one does not grow.
    if (!current.isEmpty() && !options.contains(current))
        options.append(current);
    return options;
}

QVariantList ImportPreviewState::accountChanges() const
{
    QVariantList changes;
    if (!m_preview)
        return changes;
    for (const ImportPreview::AccountChange &change : m_preview->accountChanges()) {
        changes.append(QVariantMap{
            {QStringLiteral("name"), ImportRowListModel::accountName(*m_preview, change.accountId)},
            {QStringLiteral("change"), signedMoney(change.change)},
            {QStringLiteral("positive"), !signedMoney(change.change).startsWith(u'-')},
        });
    }
    return changes;
}

QString ImportPreviewState::blockerText() const
{
    // An empty text means that nothing blocks the import, or that there is no preview.
    return m_preview ? m_preview->blocker().value_or(QString()) : QString();
}

bool ImportPreviewState::canImport() const
{
    return m_editable && m_preview && !m_preview->blocker();
}

QString ImportPreviewState::importButtonText() const
{
    return QStringLiteral("导入 %1 笔").arg(m_preview ? m_preview->tickedCount() : 0);
}

void ImportPreviewState::mapMethod(const QString &method, qint64 accountId)
{
    if (!m_preview || !m_editable)
        return;
    // The preview has to hold the new mapping before choicesEdited goes out, because the page's
    // state reads preview()->choices() in its handler.
    m_preview->setAccountFor(method, chosenAccount(accountId));
    Q_EMIT choicesEdited();
    previewChanged();
}

void ImportPreviewState::createAccountFor(const QString &method)
{
    if (m_preview && m_editable)
        runCreateAccount(method);
}

QCoro::Task<> ImportPreviewState::runCreateAccount(QString method)
{
    // The account is created asynchronously. By the time its id arrives this object may be gone or
    // the preview cleared; the new account exists all the same, but there is nothing left to map.
    QPointer<ImportPreviewState> self(this);
    try {
        // A bill may leave the method empty. The account then gets a general name, while the
        // mapping below still uses the empty method as its key.
        const QString name = method.isEmpty() ? QStringLiteral("导入账户") : method;
        AccountModel account({.name = name, .type = QStringLiteral("default")});
        const qint64 id = co_await m_createAccount(account);
        if (!self || !m_preview)
            co_return;
        // Built again because the first model has no id, and the options and row texts find
        // accounts by id. It is added before mapMethod(), so that the mapping refers to an account
        // the preview already lists.
        m_preview->addAccount(AccountModel({.id = id, .name = name, .type = QStringLiteral("default")}));
        mapMethod(method, id);
        Q_EMIT message(QStringLiteral("已新建账户“%1”").arg(name));
    } catch (const AppError &error) {
        if (self)
            Q_EMIT message(QStringLiteral("错误: ") + error.message());
    }
}

void ImportPreviewState::mapCategory(const QString &type, const QString &sourceCategory, const QString &category)
{
    if (!m_preview || !m_editable)
        return;
    m_preview->setCategoryFor(type, sourceCategory, category);
    Q_EMIT choicesEdited();
    previewChanged();
}

void ImportPreviewState::setRowTicked(int row, bool ticked)
{
    if (!hasRow(row) || !m_editable)
        return;
    m_preview->setTicked(row, ticked);
    previewChanged();
}

void ImportPreviewState::setRowType(int row, const QString &type)
{
    // Refuses a type that styleOf() does not know, so the preview is never given one from here.
    if (!hasRow(row) || !TransactionTypes::styleOf(type))
        return;
    m_preview->setType(row, type);
    previewChanged();
}

void ImportPreviewState::setRowAccount(int row, qint64 accountId)
{
    if (!hasRow(row))
        return;
    m_preview->setAccount(row, chosenAccount(accountId));
    previewChanged();
}

void ImportPreviewState::setRowToAccount(int row, qint64 accountId)
{
    if (!hasRow(row))
        return;
    m_preview->setToAccount(row, chosenAccount(accountId));
    previewChanged();
}

void ImportPreviewState::setRowCategory(int row, const QString &category)
{
    if (!hasRow(row))
        return;
    m_preview->setCategory(row, category);
    previewChanged();
}

QVariantMap ImportPreviewState::rowDetails(int row) const
{
    if (!hasRow(row))
        return {};
    const ImportPreview::Row &details = m_preview->rows().at(row);
    // A snapshot, not a binding: the row editor has to ask again after an edit. A new type, for
    // example, can bring another category list.
    return {
        {QStringLiteral("title"),
         QStringLiteral("文件第 %1 行 · %2").arg(details.source.line).arg(moneyText(details.source.amount))},
        {QStringLiteral("note"), details.source.description()},
        {QStringLiteral("type"), details.type},
        {QStringLiteral("account"), details.account.value_or(-1)},
        {QStringLiteral("toAccount"), details.toAccount.value_or(-1)},
        {QStringLiteral("category"), details.category},
        {QStringLiteral("categories"), categoryOptions(details.type, details.category)},
        {QStringLiteral("ticked"), details.ticked},
        {QStringLiteral("tickable"), details.bookable()},
        {QStringLiteral("reason"), details.state == ImportPreview::State::Skipped ? details.source.reason : QString()},
    };
}
