#include "features/import/command/import_preview_command.h"

#include "core/errors/app_error.h"
#include "features/import/parsing/bill_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace ImportPreviewCommand {

QJsonObject previewJson(const ParsedBill &bill)
{
    QJsonArray rows;
    for (const BillRow &row : bill.rows) {
        QJsonObject json{
            {u"line"_s, row.line},
            {u"time"_s, row.time.toIsoText()},
            {u"type"_s, row.type},
            {u"amount"_s, row.amount},
            {u"method"_s, row.method},
            {u"counterparty"_s, row.counterparty},
            {u"category"_s, row.category},
            {u"note"_s, row.note},
            {u"orderId"_s, row.orderId},
            {u"state"_s, row.skip == BillRow::Skip::None ? u"new"_s : u"skipped"_s},
        };
        if (!row.toMethod.isEmpty())
            json.insert(u"toMethod"_s, row.toMethod);
        if (row.skip != BillRow::Skip::None)
            json.insert(u"reason"_s, row.reason);
        rows.append(json);
    }
    return {{u"format"_s, billFormatName(bill.format)}, {u"encoding"_s, bill.encoding}, {u"rows"_s, rows}};
}

int run(const QString &path, FILE *out, FILE *err)
{
    try {
        const QByteArray json = QJsonDocument(previewJson(BillReader::parseFile(path))).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), out);
        std::fflush(out);
        return 0;
    } catch (const AppError &error) {
        const QByteArray message = error.message().toUtf8() + '\n';
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), err);
        std::fflush(err);
        return 1;
    }
}

} // namespace ImportPreviewCommand
