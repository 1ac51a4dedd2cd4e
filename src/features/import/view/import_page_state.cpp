#include "features/import/view/import_page_state.h"

#include "core/async/on_worker.h"
#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"
#include "core/logging/log_categories.h"
#include "core/view/screen_services.h"
#include "features/import/models/import_batch_id.h"
#include "features/import/repository/import_repository.h"

#include <QPointer>
#include <QUrl>

#include <variant>

namespace {

// The column stage's fields, in the order the screen lists them.
struct ColumnField
{
    const char *key;
    QString label;
};

const QList<ColumnField> &columnFieldList()
{
    static const QList<ColumnField> fields{
        {"date", QStringLiteral("日期")},
        {"time", QStringLiteral("时间（另一列时）")},
        {"amount", QStringLiteral("金额（负数为支出）")},
        {"debit", QStringLiteral("支出金额")},
        {"credit", QStringLiteral("收入金额")},
        {"type", QStringLiteral("收/支")},
        {"note", QStringLiteral("备注")},
        {"counterparty", QStringLiteral("交易对方")},
        {"account", QStringLiteral("账户或卡号")},
    };
    return fields;
}

QString signedMoney(double change)
{
    const QString text = moneyText(change);
    // Rounded first: a change that rounds to zero gets no sign.
    return text.startsWith(u'-') || text == moneyText(0) ? text : u'+' + text;
}

std::optional<qint64> chosenAccount(qint64 accountId)
{
    return accountId >= 0 ? std::optional(accountId) : std::nullopt;
}

} // namespace

ImportPageState::ImportPageState(QObject *parent)
    : ImportPageState(ScreenServices<ImportPageState>::take(), parent)
{}

ImportPageState::ImportPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

ImportPageState::~ImportPageState()
{
    *m_gone = true;
}

void ImportPageState::setStage(Stage stage)
{
    m_stage = stage;
    Q_EMIT changed();
}

void ImportPageState::fail(const QString &error)
{
    m_errorText = error;
    // A bank file whose rows do not read under the chosen columns goes back to the columns.
    setStage(m_table && m_layout.format == BillFormat::Csv ? Stage::Columns : Stage::Choose);
}

QString ImportPageState::fileName() const
{
    return m_table ? m_table->fileName : QString();
}

QString ImportPageState::sourceText() const
{
    if (!m_table)
        return {};
    return billFormatTitle(m_layout.format) + QStringLiteral("账单 · ") + m_table->encoding;
}

// --- Opening a file ---

void ImportPageState::openFile(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    if (path.isEmpty() || m_stage == Stage::Booking || m_stage == Stage::Loading)
        return;
    runOpen(path);
}

void ImportPageState::chooseAnotherFile()
{
    if (m_stage == Stage::Booking)
        return;
    m_table.reset();
    m_rows.setPreview(nullptr);
    m_preview.reset();
    m_errorText.clear();
    setStage(Stage::Choose);
}

QCoro::Task<> ImportPageState::runOpen(QString path)
{
    QPointer<ImportPageState> self(this);
    m_errorText.clear();
    m_rows.setPreview(nullptr);
    m_preview.reset();
    setStage(Stage::Loading);
    try {
        std::function<BillTable()> read = [path] { return BillReader::readTable(path); };
        BillTable table = co_await onWorker(std::move(read));
        if (!self)
            co_return;
        const BillReader::Layout layout = BillReader::detectLayout(table);
        ImportChoices choices = co_await m_services.repository->loadChoices();
        if (!self)
            co_return;
        QStringList expense = co_await m_services.categories(TransactionTypes::expense);
        QStringList income = co_await m_services.categories(TransactionTypes::income);
        if (!self)
            co_return;
        m_table = std::move(table);
        m_layout = layout;
        m_choices = std::move(choices);
        m_expenseCategories = std::move(expense);
        m_incomeCategories = std::move(income);
    } catch (const AppError &error) {
        if (self)
            fail(error.message());
        co_return;
    }
    if (m_layout.format == BillFormat::Csv) {
        const QString header = ImportChoices::headerKey(m_table->records.at(m_layout.headerIndex).cells);
        m_mapping = m_choices.columns.value(header, m_layout.guessedMapping);
        setStage(Stage::Columns);
        co_return;
    }
    co_await runPreview(m_mapping);
}

// --- The column stage ---

QStringList ImportPageState::columnNames() const
{
    if (!m_table || m_layout.format != BillFormat::Csv)
        return {};
    QStringList names;
    const QStringList &header = m_table->records.at(m_layout.headerIndex).cells;
    for (int column = 0; column < header.size(); ++column)
        names.append(header.at(column).isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1) : header.at(column));
    return names;
}

QVariantList ImportPageState::sampleRows() const
{
    if (!m_table || m_layout.format != BillFormat::Csv)
        return {};
    QVariantList samples;
    for (qsizetype i = m_layout.headerIndex + 1; i < m_table->records.size() && samples.size() < 3; ++i) {
        if (m_table->records.at(i).filledCells() >= 2)
            samples.append(m_table->records.at(i).cells);
    }
    return samples;
}

QVariantList ImportPageState::columnFields() const
{
    QVariantList fields;
    for (const ColumnField &field : columnFieldList()) {
        const QString key = QLatin1String(field.key);
        fields.append(QVariantMap{{QStringLiteral("key"), key},
                                  {QStringLiteral("label"), field.label},
                                  {QStringLiteral("column"), m_mapping.column(key)}});
    }
    return fields;
}

QString ImportPageState::columnProblem() const
{
    return m_mapping.missingChoice().value_or(QString());
}

void ImportPageState::chooseColumn(const QString &field, int column)
{
    m_mapping.setColumn(field, column);
    Q_EMIT changed();
}

void ImportPageState::confirmColumns()
{
    if (m_stage != Stage::Columns || !m_table)
        return;
    if (const std::optional<QString> missing = m_mapping.missingChoice()) {
        Q_EMIT message(*missing);
        return;
    }
    m_choices.columns.insert(ImportChoices::headerKey(m_table->records.at(m_layout.headerIndex).cells), m_mapping);
    rememberChoices();
    runPreview(m_mapping);
}

// --- The preview ---

QCoro::Task<> ImportPageState::runPreview(ColumnMapping mapping)
{
    QPointer<ImportPageState> self(this);
    m_errorText.clear();
    setStage(Stage::Loading);
    try {
        const BillTable table = *m_table;
        const BillReader::Layout layout = m_layout;
        std::function<ParsedBill()> parse = [table, layout, mapping] {
            return BillReader::parse(table, layout, mapping);
        };
        ParsedBill bill = co_await onWorker(std::move(parse));
        if (!self)
            co_return;
        QList<AccountModel> accounts = co_await m_services.repository->accounts();
        if (!self)
            co_return;
        QList<DuplicateFinder::Entry> booked = co_await m_services.repository->bookedEntries();
        if (!self)
            co_return;
        m_preview = std::make_unique<ImportPreview>(std::move(bill), std::move(accounts), m_choices, std::move(booked));
    } catch (const AppError &error) {
        if (self)
            fail(error.message());
        co_return;
    }
    m_rows.setPreview(m_preview.get());
    setStage(Stage::Preview);
}

void ImportPageState::previewChanged()
{
    m_rows.refresh();
    Q_EMIT changed();
}

void ImportPageState::rememberChoices()
{
    if (m_preview)
        m_choices = m_preview->choices();
    [](ImportRepository *repository, ImportChoices choices) -> QCoro::Task<> {
        try {
            co_await repository->saveChoices(std::move(choices));
        } catch (const AppError &) {
            // Only a convenience for the next file.
        }
    }(m_services.repository, m_choices);
}

QString ImportPageState::summaryText() const
{
    if (!m_preview)
        return {};
    return QStringLiteral("共 %1 笔：新 %2 · 重复 %3 · 跳过 %4")
        .arg(m_preview->rows().size())
        .arg(m_preview->count(ImportPreview::State::New))
        .arg(m_preview->count(ImportPreview::State::Duplicate))
        .arg(m_preview->count(ImportPreview::State::Skipped));
}

QVariantList ImportPageState::accountOptions() const
{
    QVariantList options;
    if (!m_preview)
        return options;
    for (const AccountModel &account : m_preview->accounts())
        options.append(
            QVariantMap{{QStringLiteral("id"), account.id().value_or(-1)}, {QStringLiteral("name"), account.name()}});
    return options;
}

QVariantList ImportPageState::methodMappings() const
{
    QVariantList mappings;
    if (!m_preview)
        return mappings;
    for (const ImportPreview::MethodUse &use : m_preview->methods()) {
        mappings.append(QVariantMap{
            {QStringLiteral("method"), use.method},
            {QStringLiteral("label"), use.method.isEmpty() ? QStringLiteral("（未注明）") : use.method},
            {QStringLiteral("rows"), use.rows},
            {QStringLiteral("accountId"), m_preview->accountFor(use.method).value_or(-1)},
        });
    }
    return mappings;
}

QVariantList ImportPageState::categoryMappings() const
{
    QVariantList mappings;
    if (!m_preview)
        return mappings;
    for (const ImportPreview::CategoryUse &use : m_preview->sourceCategories()) {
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

QStringList ImportPageState::categoryOptions(const QString &type, const QString &current) const
{
    QStringList options = type == TransactionTypes::income ? m_incomeCategories : m_expenseCategories;
    if (!current.isEmpty() && !options.contains(current))
        options.append(current);
    return options;
}

QVariantList ImportPageState::accountChanges() const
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

QString ImportPageState::blockerText() const
{
    return m_preview ? m_preview->blocker().value_or(QString()) : QString();
}

bool ImportPageState::canImport() const
{
    return m_stage == Stage::Preview && m_preview && !m_preview->blocker();
}

QString ImportPageState::importButtonText() const
{
    return QStringLiteral("导入 %1 笔").arg(m_preview ? m_preview->tickedCount() : 0);
}

void ImportPageState::mapMethod(const QString &method, qint64 accountId)
{
    if (!m_preview || m_stage != Stage::Preview)
        return;
    m_preview->setAccountFor(method, chosenAccount(accountId));
    rememberChoices();
    previewChanged();
}

void ImportPageState::createAccountFor(const QString &method)
{
    if (m_preview && m_stage == Stage::Preview)
        runCreateAccount(method);
}

QCoro::Task<> ImportPageState::runCreateAccount(QString method)
{
    QPointer<ImportPageState> self(this);
    try {
        const QString name = method.isEmpty() ? QStringLiteral("导入账户") : method;
        AccountModel account({.name = name, .type = QStringLiteral("default")});
        const qint64 id = co_await m_services.createAccount(account);
        if (!self || !m_preview)
            co_return;
        m_preview->addAccount(AccountModel({.id = id, .name = name, .type = QStringLiteral("default")}));
        mapMethod(method, id);
        Q_EMIT message(QStringLiteral("已新建账户“%1”").arg(name));
    } catch (const AppError &error) {
        if (self)
            Q_EMIT message(QStringLiteral("错误: ") + error.message());
    }
}

void ImportPageState::mapCategory(const QString &type, const QString &sourceCategory, const QString &category)
{
    if (!m_preview || m_stage != Stage::Preview)
        return;
    m_preview->setCategoryFor(type, sourceCategory, category);
    rememberChoices();
    previewChanged();
}

// --- Rows ---

void ImportPageState::setRowTicked(int row, bool ticked)
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size() || m_stage != Stage::Preview)
        return;
    m_preview->setTicked(row, ticked);
    previewChanged();
}

void ImportPageState::setRowType(int row, const QString &type)
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size() || !TransactionTypes::styleOf(type))
        return;
    m_preview->setType(row, type);
    previewChanged();
}

void ImportPageState::setRowAccount(int row, qint64 accountId)
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size())
        return;
    m_preview->setAccount(row, chosenAccount(accountId));
    previewChanged();
}

void ImportPageState::setRowToAccount(int row, qint64 accountId)
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size())
        return;
    m_preview->setToAccount(row, chosenAccount(accountId));
    previewChanged();
}

void ImportPageState::setRowCategory(int row, const QString &category)
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size())
        return;
    m_preview->setCategory(row, category);
    previewChanged();
}

QVariantMap ImportPageState::rowDetails(int row) const
{
    if (!m_preview || row < 0 || row >= m_preview->rows().size())
        return {};
    const ImportPreview::Row &details = m_preview->rows().at(row);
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

// --- Booking ---

double ImportPageState::progress() const
{
    return m_toBook > 0 ? double(m_booked) / m_toBook : 0;
}

QString ImportPageState::progressText() const
{
    if (m_cancelRequested)
        return QStringLiteral("正在取消…");
    return QStringLiteral("已写入 %1 / %2 笔").arg(m_booked).arg(m_toBook);
}

void ImportPageState::startImport()
{
    if (m_stage != Stage::Preview || !m_preview)
        return;
    if (const std::optional<QString> blocker = m_preview->blocker()) {
        Q_EMIT message(*blocker);
        return;
    }
    runImport();
}

void ImportPageState::cancelImport()
{
    if (m_stage != Stage::Booking || m_cancelRequested)
        return;
    m_cancelRequested = true;
    Q_EMIT changed();
}

QCoro::Task<> ImportPageState::runImport()
{
    QPointer<ImportPageState> self(this);
    const Services services = m_services;
    const QList<TransactionModel> transactions = m_preview->transactions();
    const QString batchId = ImportBatchId::make(m_preview->bill().format, QDateTime::currentDateTime());
    rememberChoices();
    m_toBook = static_cast<int>(transactions.size());
    m_booked = 0;
    m_cancelRequested = false;
    setStage(Stage::Booking);

    std::function<void(int)> progress = [self](int written) {
        if (self) {
            self->m_booked = written;
            Q_EMIT self->changed();
        }
    };
    // A screen that goes away mid-way cancels: nothing is left half-booked behind it.
    std::function<bool()> cancelled = [self, gone = m_gone] { return *gone || !self || self->m_cancelRequested; };
    bool booked = false;
    try {
        booked = co_await services.repository->book(batchId, transactions, std::move(progress), std::move(cancelled));
    } catch (const AppError &error) {
        if (self) {
            m_cancelRequested = false;
            setStage(Stage::Preview);
            Q_EMIT message(QStringLiteral("导入失败: ") + error.message());
        }
        co_return;
    }
    if (booked) {
        // The booking is done whether or not the screen is still there. A cache that cannot be
        // refreshed now is read again by the restarted collections; the import itself stands.
        try {
            co_await services.refreshAllCaches();
        } catch (const AppError &error) {
            qCWarning(lcImport).noquote()
                << "The offline data could not be refreshed after an import:" << error.message();
        }
        services.restartCollections();
    }
    if (!self)
        co_return;
    m_cancelRequested = false;
    if (!booked) {
        setStage(Stage::Preview);
        Q_EMIT message(QStringLiteral("已取消导入，没有记入任何交易"));
        co_return;
    }
    Q_EMIT message(QStringLiteral("已导入 %1 笔交易").arg(transactions.size()));
    Q_EMIT imported();
}
