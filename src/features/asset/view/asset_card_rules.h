#pragma once

#include <QColor>
#include <QString>

// The colour of an account card: the first of the keywords 支付, 微信, 招商, 建行, 农行, 工行,
// 中行, 交行, 现金 that occurs in the name decides; a name without any is dark grey.
QColor getAccountColor(const QString &accountName);

// A holding's profit (current value minus cost) as shown on its card: "+12.30" in red for a gain
// or no change, "-50.00" in green for a loss.
QString profitText(double cost, double currentValue);
QColor profitColor(double cost, double currentValue);
