#pragma once

#include <QString>

// The program's built-in category a source category most likely means, as the first choice
// before the user maps it: Alipay's "餐饮美食" is 餐饮, "交通出行" 交通; an income called
// "工资" is 工资. Anything else, and a source without categories, is "其他". A transfer has no
// category.
QString suggestedCategory(const QString &type, const QString &sourceCategory);
