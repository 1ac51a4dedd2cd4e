#pragma once

#include "features/import/models/bill_format.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The id of one import, stored on each transaction it booked. It says where the import came
// from and when it was made ("alipay-20260401T093012-3f9a1c07"), so the list of imports needs
// nothing but the transactions, on every device.
namespace ImportBatchId {

// A new id for an import of that format made at `time` (local), with a random tail.
QString make(BillFormat format, const QDateTime &time);

struct Parts
{
    std::optional<BillFormat> format; // none: a source this program does not know
    QDateTime time; // local
};
// Nothing for text that is no batch id.
std::optional<Parts> parse(const QString &id);

} // namespace ImportBatchId
