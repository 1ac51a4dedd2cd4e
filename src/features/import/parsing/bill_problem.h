#pragma once

#include "core/errors/app_error.h"

#include <QString>

// Why a bill cannot be read, and where. Thrown inside the readers, which do not know the file's
// name; readBillTable() and parseBill() turn it into an AppError naming the file.
struct BillProblem
{
    int line = 0; // 0: the file as a whole
    QString reason;

    // "bills.csv 第 12 行：金额“abc”无法识别", or "bills.csv：文件是空的".
    AppError toError(const QString &fileName) const;
};
