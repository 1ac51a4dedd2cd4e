#include "features/import/parsing/csv_bill.h"

#include "core/ledger/transaction_types.h"
#include "features/import/parsing/bill_values.h"
#include "features/import/parsing/category_suggestion.h"

#include <QRegularExpression>

#include <cmath>

namespace CsvBill {
namespace {

// An amount cell that may be empty, which counts as zero in an out or in column.
double optionalAmount(const SourceRecord &record, int column)
{
    const QString text = record.cell(column);
    return text.isEmpty() ? 0 : BillValues::requireAmount(text, record.line);
}

} // namespace

QString defaultMethod()
{
    return QStringLiteral("银行账单");
}

std::optional<QString> typeOfDirection(const QString &text)
{
    static const QRegularExpression expense(QStringLiteral(R"(^(支出?|出|借方?|付款?|转出|取出|消费|d|dr|debit)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression income(QStringLiteral(R"(^(收入?|入|贷方?|收款|转入|存入|c|cr|credit)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString word = text.trimmed();
    if (expense.match(word).hasMatch())
        return TransactionTypes::expense;
    if (income.match(word).hasMatch())
        return TransactionTypes::income;
    return std::nullopt;
}

BillRow readRow(const SourceRecord &record, const ColumnMapping &mapping, bool spreadsheet)
{
    BillRow row;
    row.line = record.line;

    QString timeText = record.cell(mapping.date);
    if (mapping.time >= 0 && !record.cell(mapping.time).isEmpty())
        timeText += u' ' + record.cell(mapping.time);
    row.time = BillValues::requireTime(timeText, record.line, QStringLiteral("日期"), spreadsheet);

    double signedAmount = 0;
    if (mapping.amount >= 0) {
        signedAmount = BillValues::requireAmount(record.cell(mapping.amount), record.line);
        if (const std::optional<QString> type = typeOfDirection(record.cell(mapping.type)))
            signedAmount = *type == TransactionTypes::expense ? -std::abs(signedAmount) : std::abs(signedAmount);
    } else {
        const double out = std::abs(optionalAmount(record, mapping.debit));
        const double in = std::abs(optionalAmount(record, mapping.credit));
        if (out != 0 && in != 0)
            throw BillProblem{record.line, QStringLiteral("支出和收入两列都有金额")};
        signedAmount = in - out;
    }
    row.type = signedAmount < 0 ? TransactionTypes::expense : TransactionTypes::income;
    row.amount = std::abs(signedAmount);
    if (row.amount == 0) {
        row.skip = BillRow::Skip::NotBooked;
        row.reason = QStringLiteral("金额为零");
    }

    row.method = mapping.account >= 0 && !record.cell(mapping.account).isEmpty() ? record.cell(mapping.account)
                                                                                 : defaultMethod();
    row.counterparty = BillValues::cleanText(record.cell(mapping.counterparty));
    row.note = BillValues::cleanText(record.cell(mapping.note));
    row.category = suggestedCategory(row.type, row.sourceCategory);
    return row;
}

QList<BillRow> readRows(const BillTable &table, int headerIndex, const ColumnMapping &mapping)
{
    QList<BillRow> rows;
    forEachBodyRecord(table, headerIndex, [&](const SourceRecord &record) {
        rows.append(readRow(record, mapping, table.fromSpreadsheet));
    });
    return rows;
}

} // namespace CsvBill
