#include "features/import/parsing/bill_reader.h"

#include "features/import/parsing/bill_header.h"
#include "features/import/parsing/bill_problem.h"
#include "features/import/parsing/csv_bill.h"
#include "features/import/parsing/csv_records.h"
#include "features/import/parsing/payment_app_bill.h"
#include "features/import/parsing/pennyloft_bill.h"
#include "features/import/parsing/text_encoding.h"
#include "features/import/parsing/xlsx_sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace BillReader {
namespace {

// Headers are looked for among the first records: the payment apps write up to about twenty
// lines of export information above theirs.
constexpr qsizetype headerSearchDepth = 100;

// The number of cells up to the last filled one (a line may end in a spare comma).
qsizetype usedWidth(const SourceRecord &record)
{
    qsizetype width = record.cells.size();
    while (width > 0 && record.cells.at(width - 1).isEmpty())
        --width;
    return width;
}

// A CSV of no known format: its header is the first record as wide as most records are.
int genericHeaderIndex(const BillTable &table)
{
    QHash<qsizetype, int> widths;
    for (const SourceRecord &record : table.records) {
        if (record.filledCells() >= 2)
            ++widths[usedWidth(record)];
    }
    qsizetype commonWidth = 0;
    int mostRecords = 0;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        if (it.value() > mostRecords || (it.value() == mostRecords && it.key() > commonWidth)) {
            commonWidth = it.key();
            mostRecords = it.value();
        }
    }
    for (qsizetype i = 0; i < table.records.size() && i < headerSearchDepth; ++i) {
        const SourceRecord &record = table.records.at(i);
        if (record.filledCells() >= 2 && usedWidth(record) == commonWidth)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

BillTable readTable(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BillProblem{0, QStringLiteral("无法打开文件（%1）").arg(file.errorString())}.toError(fileName);
    if (file.size() > maxFileSize) {
        throw BillProblem{0,
                          QStringLiteral("文件有 %1 MB，超过了账单文件的上限 %2 MB")
                              .arg(file.size() / (1024 * 1024))
                              .arg(maxFileSize / (1024 * 1024))}
            .toError(fileName);
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        throw BillProblem{0, QStringLiteral("无法读取文件（%1）").arg(file.errorString())}.toError(fileName);
    return tableFromBytes(fileName, bytes);
}

BillTable tableFromBytes(const QString &fileName, const QByteArray &bytes)
{
    BillTable table;
    table.fileName = fileName;
    try {
        if (bytes.trimmed().isEmpty())
            throw BillProblem{0, QStringLiteral("文件是空的")};
        if (bytes.size() > maxFileSize)
            throw BillProblem{0, QStringLiteral("文件超过了账单文件的上限 %1 MB").arg(maxFileSize / (1024 * 1024))};
        if (looksLikeZip(bytes)) {
            table.encoding = QStringLiteral("UTF-8"); // the workbook's XML
            table.fromSpreadsheet = true;
            table.records = readXlsxFirstSheet(bytes);
        } else {
            const std::optional<DecodedText> text = decodeBillText(bytes);
            if (!text)
                throw BillProblem{0, QStringLiteral("无法识别文件的文字编码（支持 UTF-8、GB18030 和 UTF-16）")};
            table.encoding = text->encoding;
            table.records = readCsvRecords(text->text);
        }
    } catch (const BillProblem &problem) {
        throw problem.toError(fileName);
    }
    return table;
}

Layout detectLayout(const BillTable &table)
{
    for (qsizetype i = 0; i < table.records.size() && i < headerSearchDepth; ++i) {
        const SourceRecord &record = table.records.at(i);
        if (record.filledCells() < 3)
            continue;
        const BillHeader header(record);
        const int index = static_cast<int>(i);
        if (isPennyloftHeader(header))
            return {BillFormat::Pennyloft, index, {}};
        if (isPaymentAppHeader(header, BillFormat::Alipay))
            return {BillFormat::Alipay, index, {}};
        if (isPaymentAppHeader(header, BillFormat::WeChat))
            return {BillFormat::WeChat, index, {}};
    }
    const int header = genericHeaderIndex(table);
    if (header < 0)
        throw BillProblem{0, QStringLiteral("无法识别的文件格式：找不到账单的表头")}.toError(table.fileName);
    return {BillFormat::Csv, header, ColumnMapping::guess(table.records.at(header).cells)};
}

ParsedBill parse(const BillTable &table, const Layout &layout, const ColumnMapping &mapping)
{
    ParsedBill bill;
    bill.fileName = table.fileName;
    bill.format = layout.format;
    bill.encoding = table.encoding;
    const SourceRecord &headerRecord = table.records.at(layout.headerIndex);
    try {
        switch (layout.format) {
        case BillFormat::Alipay:
        case BillFormat::WeChat:
            bill.rows = readPaymentAppRows(table, layout.headerIndex, layout.format);
            break;
        case BillFormat::Pennyloft:
            bill.rows = readPennyloftRows(table, layout.headerIndex);
            break;
        case BillFormat::Csv:
            if (const std::optional<QString> missing = mapping.missingChoice())
                throw BillProblem{headerRecord.line, *missing};
            bill.rows = CsvBill::readRows(table, layout.headerIndex, mapping);
            bill.headerLine = headerRecord.line;
            bill.header = headerRecord.cells;
            bill.mapping = mapping;
            break;
        }
    } catch (const BillProblem &problem) {
        throw problem.toError(table.fileName);
    }
    return bill;
}

ParsedBill parseFile(const QString &path)
{
    const BillTable table = readTable(path);
    const Layout layout = detectLayout(table);
    return parse(table, layout, layout.guessedMapping);
}

} // namespace BillReader
