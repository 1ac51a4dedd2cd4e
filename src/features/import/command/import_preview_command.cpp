#include "features/import/command/import_preview_command.h"

#include "core/errors/app_error.h"
#include "features/import/parsing/bill_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ImportPreviewCommand {

QJsonObject previewJson(const ParsedBill &bill)
{
    QJsonArray rows;
    for (const BillRow &row : bill.rows) {
        QJsonObject json{
            {QStringLiteral("line"), row.line},
            {QStringLiteral("time"), row.time.toIsoText()},
            {QStringLiteral("type"), row.type},
            {QStringLiteral("amount"), row.amount},
            {QStringLiteral("method"), row.method},
            {QStringLiteral("counterparty"), row.counterparty},
            {QStringLiteral("category"), row.category},
            {QStringLiteral("note"), row.note},
            {QStringLiteral("orderId"), row.orderId},
            {QStringLiteral("state"),
             row.skip == BillRow::Skip::None ? QStringLiteral("new") : QStringLiteral("skipped")},
        };
        if (!row.toMethod.isEmpty())
            json.insert(QStringLiteral("toMethod"), row.toMethod);
        if (row.skip != BillRow::Skip::None)
            json.insert(QStringLiteral("reason"), row.reason);
        rows.append(json);
    }
    return {{QStringLiteral("format"), billFormatName(bill.format)},
            {QStringLiteral("encoding"), bill.encoding},
            {QStringLiteral("rows"), rows}};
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
