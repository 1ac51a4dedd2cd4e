#pragma once

#include <QByteArray>

#include <optional>

// The status and Content-Range of a read, by PostgREST's rule: rows `offset`… of `total`
// (when counted). Without a count the status is 200 and the total "*"; with one, a page
// smaller than the total is 206 Partial Content and an offset past the total 416.
struct ResultRange
{
    int status = 200;
    QByteArray contentRange; // "0-24/3573458", "0-1/*", "*/0"

    static ResultRange of(qint64 offset, qint64 rowCount, std::optional<qint64> total);
    // Of a write: `*/n` (insert) or `0-(n-1)/n` (update, delete), with the total only when counted.
    static QByteArray ofInsert(qint64 rowCount, bool counted);
    static QByteArray ofChange(qint64 rowCount, bool counted);
};
