#include "features/import/models/bill_format.h"

QString billFormatName(BillFormat format)
{
    switch (format) {
    case BillFormat::Alipay:
        return QStringLiteral("alipay");
    case BillFormat::WeChat:
        return QStringLiteral("wechat");
    case BillFormat::Pennyloft:
        return QStringLiteral("pennyloft");
    case BillFormat::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString billFormatTitle(BillFormat format)
{
    switch (format) {
    case BillFormat::Alipay:
        return QStringLiteral("支付宝");
    case BillFormat::WeChat:
        return QStringLiteral("微信支付");
    case BillFormat::Pennyloft:
        return QStringLiteral("Pennyloft 导出");
    case BillFormat::Csv:
        return QStringLiteral("CSV");
    }
    return {};
}
