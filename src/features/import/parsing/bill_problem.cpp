#include "features/import/parsing/bill_problem.h"

AppError BillProblem::toError(const QString &fileName) const
{
    if (line > 0)
        return AppError::format(QStringLiteral("%1 第 %2 行：%3").arg(fileName).arg(line).arg(reason));
    return AppError::format(QStringLiteral("%1：%2").arg(fileName, reason));
}
