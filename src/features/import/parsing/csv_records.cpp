#include "features/import/parsing/csv_records.h"

#include <array>

namespace {

// The separator that appears on the most of the first lines; a comma on a tie. Tabs alone are
// not enough for a tab: the payment apps end their order numbers with one.
QChar separatorOf(QStringView text)
{
    constexpr std::array<char16_t, 3> candidates{u',', u'\t', u';'};
    std::array<int, 3> linesWith{};
    int lines = 0;
    for (QStringView line : text.left(64 * 1024).split(u'\n')) {
        if (++lines > 200)
            break;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            linesWith[i] += line.contains(QChar(candidates[i]));
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (linesWith[i] > linesWith[best])
            best = i;
    }
    return QChar(candidates[best]);
}

} // namespace

QList<SourceRecord> readCsvRecords(QStringView text)
{
    const QChar separator = separatorOf(text);
    QList<SourceRecord> records;
    SourceRecord record{1, {}};
    QString cell;
    bool quoted = false; // inside a quoted part of a cell
    bool recordHasText = false;
    int line = 1;

    const auto endCell = [&] {
        // trimmed() takes tabs along with blanks, and so the payment apps' trailing tab.
        record.cells.append(std::exchange(cell, QString()).trimmed());
    };
    const auto endRecord = [&] {
        if (recordHasText)
            endCell();
        records.append(std::exchange(record, SourceRecord{line, {}}));
        recordHasText = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            recordHasText = true;
        } else if (c == separator) {
            endCell();
            recordHasText = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
            recordHasText = true;
        }
    }
    if (recordHasText)
        endRecord();
    return records;
}
