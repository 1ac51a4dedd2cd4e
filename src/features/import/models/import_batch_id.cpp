#include "features/import/models/import_batch_id.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace ImportBatchId {
namespace {

const QString timeFormat = QStringLiteral("yyyyMMdd'T'HHmmss");

} // namespace

QString make(BillFormat format, const QDateTime &time)
{
    const quint32 tail = QRandomGenerator::global()->generate();
    return QStringLiteral("%1-%2-%3")
        .arg(billFormatName(format), time.toString(timeFormat))
        .arg(tail, 8, 16, QLatin1Char('0'));
}

std::optional<Parts> parse(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([a-z]+)-(\d{8}T\d{6})-[0-9a-f]+$)"));
    const QRegularExpressionMatch match = pattern.match(id);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(match.captured(2), timeFormat);
    if (!time.isValid())
        return std::nullopt;
    Parts parts{std::nullopt, time};
    for (BillFormat format : {BillFormat::Alipay, BillFormat::WeChat, BillFormat::Pennyloft, BillFormat::Csv}) {
        if (billFormatName(format) == match.capturedView(1))
            parts.format = format;
    }
    return parts;
}

} // namespace ImportBatchId
