#include "features/import/view/import_file_state.h"

#include "core/async/on_worker.h"

#include <functional>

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

} // namespace

QCoro::Task<ImportFileState::Bill> ImportFileState::read(QString path)
{
    std::function<BillTable()> work = [path] { return BillReader::readTable(path); };
    Bill bill;
    bill.table = co_await onWorker(std::move(work));
    bill.layout = BillReader::detectLayout(bill.table);
    co_return bill;
}

void ImportFileState::show(Bill bill, const ImportChoices &remembered)
{
    m_table = std::move(bill.table);
    m_layout = bill.layout;
    if (needsColumns())
        m_mapping = remembered.columns.value(headerKey(), m_layout.guessedMapping);
    Q_EMIT changed();
}

void ImportFileState::clear()
{
    m_table.reset();
    Q_EMIT changed();
}

bool ImportFileState::needsColumns() const
{
    return m_table && m_layout.format == BillFormat::Csv;
}

QString ImportFileState::headerKey() const
{
    return m_table ? ImportChoices::headerKey(m_table->records.at(m_layout.headerIndex).cells) : QString();
}

QCoro::Task<ParsedBill> ImportFileState::parse() const
{
    // Copies: the work outlives nothing of this object.
    const BillTable table = m_table.value_or(BillTable());
    const BillReader::Layout layout = m_layout;
    const ColumnMapping mapping = m_mapping;
    std::function<ParsedBill()> work = [table, layout, mapping] { return BillReader::parse(table, layout, mapping); };
    ParsedBill bill = co_await onWorker(std::move(work));
    co_return bill;
}

QString ImportFileState::fileName() const
{
    return m_table ? m_table->fileName : QString();
}

QString ImportFileState::sourceText() const
{
    if (!m_table)
        return {};
    return billFormatTitle(m_layout.format) + QStringLiteral("账单 · ") + m_table->encoding;
}

QStringList ImportFileState::columnNames() const
{
    if (!needsColumns())
        return {};
    QStringList names;
    const QStringList &header = m_table->records.at(m_layout.headerIndex).cells;
    for (int column = 0; column < header.size(); ++column)
        names.append(header.at(column).isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1) : header.at(column));
    return names;
}

QVariantList ImportFileState::sampleRows() const
{
    if (!needsColumns())
        return {};
    QVariantList samples;
    for (qsizetype i = m_layout.headerIndex + 1; i < m_table->records.size() && samples.size() < 3; ++i) {
        if (m_table->records.at(i).filledCells() >= 2)
            samples.append(m_table->records.at(i).cells);
    }
    return samples;
}

QVariantList ImportFileState::columnFields() const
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

QString ImportFileState::columnProblem() const
{
    return m_mapping.missingChoice().value_or(QString());
}

void ImportFileState::chooseColumn(const QString &field, int column)
{
    m_mapping.setColumn(field, column);
    Q_EMIT changed();
}
