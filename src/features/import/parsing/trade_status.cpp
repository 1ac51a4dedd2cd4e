#include "features/import/parsing/trade_status.h"

#include <QRegularExpression>

std::optional<QString> unbookedTradeStatus(const QString &status)
{
    static const QRegularExpression unbooked(QStringLiteral(R"(关闭|^退款成功$|全额退款|^已退款$|已退还)"));
    if (unbooked.match(status).hasMatch())
        return status;
    return std::nullopt;
}
