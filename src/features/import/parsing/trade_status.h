#pragma once

#include <QString>

#include <optional>

// Whether a payment app's trade status says nothing was paid in the end: a closed trade
// ("交易关闭", "已关闭") or a full refund ("退款成功", "已全额退款", "对方已退还"). Gives the
// status as the reason the row is skipped, or nothing for a trade that stands (a partial
// refund, "已退款(￥5.00)", leaves the payment standing; the refund is a row of its own).
std::optional<QString> unbookedTradeStatus(const QString &status);
