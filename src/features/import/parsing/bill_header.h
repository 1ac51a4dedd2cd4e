#pragma once

#include "features/import/parsing/bill_problem.h"
#include "features/import/parsing/bill_table.h"

#include <QStringList>

#include <initializer_list>

// The header row of a bill: finds columns by name, with the spellings the sources use.
class BillHeader
{
public:
    explicit BillHeader(const SourceRecord &record);

    // The first column named one of `names` (compared without blanks, with full-width
    // parentheses read as plain ones), or -1.
    int find(std::initializer_list<const char16_t *> names) const;
    // As find(), but a missing column is a BillProblem on the header's line naming the first name.
    int require(std::initializer_list<const char16_t *> names) const;

    int line() const { return m_line; }
    const QStringList &names() const { return m_names; }

    // A header cell as find() compares it.
    static QString normalized(const QString &cell);

private:
    int m_line;
    QStringList m_names;
};

// Calls `read(record)` for each record below the header up to the footer: empty records are
// passed over, and the first record with one filled cell or none at all ("------", "导出时间：…")
// ends the table.
template<typename Read>
void forEachBodyRecord(const BillTable &table, int headerIndex, Read read)
{
    for (qsizetype i = headerIndex + 1; i < table.records.size(); ++i) {
        const SourceRecord &record = table.records.at(i);
        const int filled = record.filledCells();
        if (filled == 0)
            continue;
        if (filled == 1)
            break;
        read(record);
    }
}
