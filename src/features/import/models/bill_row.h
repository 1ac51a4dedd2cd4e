#pragma once

#include "core/time/record_time.h"

#include <QDateTime>
#include <QString>

// One row of a bill, read from the file and not yet given accounts: what the source says
// happened, with the type and category the program would book it under.
struct BillRow
{
    // Why a row is not booked as it stands.
    enum class Skip
    {
        None,
        // A move between the user's own funds (Alipay's 不计收支, WeChat's "/"): the user may book
        // it as a transfer.
        Neutral,
        // Nothing to book: a closed or fully refunded trade, a zero amount, an unknown type.
        NotBooked,
    };

    int line = 0; // where the row starts in the file (1-based); a sheet's row number
    RecordTime time = RecordTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))); // local
    QString type; // "expense", "income" or "transfer"
    double amount = 0; // yuan, above zero for a row that is booked
    QString method; // the source's payment method, or the account name in our own export
    QString toMethod; // the receiving account name of a transfer in our own export
    QString counterparty;
    QString sourceCategory; // the source's own category or kind of trade
    QString category; // the program's category it is booked under
    QString note; // what was bought, with the source's own remark
    QString orderId; // the source's order number, empty when it has none
    Skip skip = Skip::None;
    QString reason; // why it is skipped

    // The transaction's description: the counterparty and the note, each when present.
    QString description() const { return joined(counterparty, note); }

    // "a · b"; just one of them when the other is empty or the same.
    static QString joined(const QString &first, const QString &second);
};
