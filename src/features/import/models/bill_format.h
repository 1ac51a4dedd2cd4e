#pragma once

#include <QString>

// The kinds of file the import reads, recognised by their content.
enum class BillFormat
{
    Alipay, // Alipay's transaction-record CSV
    WeChat, // WeChat Pay's bill, .xlsx or CSV
    Pennyloft, // our own CSV export
    Csv, // any other CSV, read through a column mapping
};

// "alipay", "wechat", "pennyloft", "csv".
QString billFormatName(BillFormat format);
// "支付宝", "微信支付", "Pennyloft 导出", "CSV": as the screens name a source.
QString billFormatTitle(BillFormat format);
