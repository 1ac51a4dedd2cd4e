#include "features/import/parsing/pennyloft_bill.h"

#include "core/ledger/transaction_types.h"
#include "features/import/parsing/bill_values.h"

namespace {

struct Columns
{
    int time, type, amount, from, to, category, note;
};

// The type the export wrote as this word.
std::optional<QString> typeOf(const QString &word)
{
    for (const TransactionTypes::Style &style : TransactionTypes::styles()) {
        if (style.word == word)
            return style.type;
    }
    return std::nullopt;
}

BillRow readRow(const SourceRecord &record, const Columns &columns)
{
    BillRow row;
    row.line = record.line;

    row.time = BillValues::requireTime(record.cell(columns.time), record.line, QStringLiteral("时间"));
    row.amount = BillValues::requireAmount(record.cell(columns.amount), record.line);

    const QString from = record.cell(columns.from);
    const QString to = record.cell(columns.to);
    const QString word = record.cell(columns.type);
    row.type = typeOf(word).value_or(word);
    row.method = row.type == TransactionTypes::income ? to : from;
    if (row.type == TransactionTypes::transfer)
        row.toMethod = to;
    row.category = row.sourceCategory = record.cell(columns.category);
    row.note = record.cell(columns.note);

    if (!typeOf(word)) {
        row.skip = BillRow::Skip::NotBooked;
        row.reason = QStringLiteral("类型“%1”无法记账").arg(word);
    } else if (!(row.amount > 0)) {
        row.skip = BillRow::Skip::NotBooked;
        row.reason = QStringLiteral("金额不大于零");
    }
    return row;
}

} // namespace

bool isPennyloftHeader(const BillHeader &header)
{
    return header.find({u"支出账户"}) >= 0 && header.find({u"收入账户"}) >= 0 && header.find({u"时间"}) >= 0;
}

QList<BillRow> readPennyloftRows(const BillTable &table, int headerIndex)
{
    const BillHeader header(table.records.at(headerIndex));
    const Columns columns{header.require({u"时间"}),     header.require({u"类型"}),     header.require({u"金额"}),
                          header.require({u"支出账户"}), header.require({u"收入账户"}), header.find({u"分类"}),
                          header.find({u"备注"})};
    QList<BillRow> rows;
    // Every row of our export has seven cells, so no footer rule applies; an empty row is none.
    for (qsizetype i = headerIndex + 1; i < table.records.size(); ++i) {
        const SourceRecord &record = table.records.at(i);
        if (record.filledCells() > 0)
            rows.append(readRow(record, columns));
    }
    return rows;
}
