#include "features/import/parsing/payment_app_bill.h"

#include "core/ledger/transaction_types.h"
#include "features/import/parsing/bill_values.h"
#include "features/import/parsing/category_suggestion.h"
#include "features/import/parsing/trade_status.h"

namespace {

struct Columns
{
    int time, category, counterparty, goods, direction, amount, method, status, order, remark;
};

Columns columnsOf(const BillHeader &header, BillFormat app)
{
    if (app == BillFormat::Alipay) {
        return {header.require({u"交易时间", u"交易创建时间"}),
                header.find({u"交易分类"}),
                header.find({u"交易对方"}),
                header.find({u"商品说明", u"商品名称"}),
                header.require({u"收/支"}),
                header.require({u"金额", u"金额(元)"}),
                header.find({u"收/付款方式"}),
                header.find({u"交易状态"}),
                header.find({u"交易订单号", u"交易号"}),
                header.find({u"备注"})};
    }
    return {header.require({u"交易时间"}), header.find({u"交易类型"}), header.find({u"交易对方"}),
            header.find({u"商品"}),        header.require({u"收/支"}), header.require({u"金额(元)", u"金额"}),
            header.find({u"支付方式"}),    header.find({u"当前状态"}), header.find({u"交易单号"}),
            header.find({u"备注"})};
}

BillRow readRow(const SourceRecord &record, const Columns &columns, bool spreadsheet)
{
    BillRow row;
    row.line = record.line;

    row.time = BillValues::requireTime(record.cell(columns.time), record.line, QStringLiteral("交易时间"), spreadsheet);
    row.amount = std::abs(BillValues::requireAmount(record.cell(columns.amount), record.line));

    const QString direction = BillValues::cleanText(record.cell(columns.direction));
    if (direction == QStringLiteral("支出")) {
        row.type = TransactionTypes::expense;
    } else if (direction == QStringLiteral("收入")) {
        row.type = TransactionTypes::income;
    } else if (direction.isEmpty() || direction == QStringLiteral("不计收支")) {
        row.type = TransactionTypes::transfer;
        row.skip = BillRow::Skip::Neutral;
        row.reason = QStringLiteral("不计收支");
    } else {
        throw BillProblem{record.line, QStringLiteral("收/支“%1”无法识别").arg(direction)};
    }

    row.method = BillValues::cleanText(record.cell(columns.method));
    row.counterparty = BillValues::cleanText(record.cell(columns.counterparty));
    row.sourceCategory = BillValues::cleanText(record.cell(columns.category));
    row.category = suggestedCategory(row.type, row.sourceCategory);
    row.note = BillRow::joined(BillValues::cleanText(record.cell(columns.goods)),
                               BillValues::cleanText(record.cell(columns.remark)));
    row.orderId = BillValues::cleanId(record.cell(columns.order));

    // A trade that did not stand is skipped whatever its direction.
    if (const std::optional<QString> unbooked = unbookedTradeStatus(record.cell(columns.status))) {
        row.skip = BillRow::Skip::NotBooked;
        row.reason = *unbooked;
    } else if (row.amount == 0) {
        row.skip = BillRow::Skip::NotBooked;
        row.reason = QStringLiteral("金额为零");
    }
    return row;
}

} // namespace

bool isPaymentAppHeader(const BillHeader &header, BillFormat app)
{
    if (app == BillFormat::Alipay)
        return header.find({u"交易时间", u"交易创建时间"}) >= 0 && header.find({u"收/付款方式", u"交易订单号"}) >= 0;
    return header.find({u"交易时间"}) >= 0 &&
        (header.find({u"交易单号"}) >= 0 || (header.find({u"支付方式"}) >= 0 && header.find({u"当前状态"}) >= 0));
}

QList<BillRow> readPaymentAppRows(const BillTable &table, int headerIndex, BillFormat app)
{
    const BillHeader header(table.records.at(headerIndex));
    const Columns columns = columnsOf(header, app);
    QList<BillRow> rows;
    forEachBodyRecord(table, headerIndex, [&](const SourceRecord &record) {
        rows.append(readRow(record, columns, table.fromSpreadsheet));
    });
    return rows;
}
