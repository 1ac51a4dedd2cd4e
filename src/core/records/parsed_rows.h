#pragma once

#include "core/records/json_row.h"
#include "core/records/row_list.h"

#include <QByteArray>

#include <functional>

// The fast way from the text of a JSON array of rows to records: simdjson parses the text
// (several times faster than QJsonDocument) and each row is handed out as a JsonRow, which
// RowReader reads by the same rules as a QJsonObject, so the same rows give the same records or
// the same errors.
enum class ParsedRowsOutcome
{
    Converted, // every row was handed out and converted
    NotAnArray, // the text is not JSON, or not an array
    RowNotConverted, // an entry is not an object, or convertRow threw AppError for it
    RowsToDrop, // drop named an object entry; nothing can be delivered before the clean-up
};

// Bytes the parser may read past the end of a text. A text whose QByteArray has at least this
// much room allocated past its end is parsed where it is; any other is copied first.
inline constexpr qsizetype rowParserPadding = 64;

// Hands every entry of the array in `utf8` to convertRow, in order. drop (if set) is asked
// about every object entry, even after a row failed to convert, so that a clean-up is never
// missed; a failed row ends the conversion but not that scan. reserve (if set) learns the number
// of entries first, so that the records' list is allocated once.
ParsedRowsOutcome convertParsedRows(const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop,
                                    const std::function<void(const JsonRow &)> &convertRow,
                                    const std::function<void(qsizetype entries)> &reserve = {});

// Hands every row of rows to convertRow, in order, each read by simdjson as above. reuse (if
// set) is asked first, with the row's index: a row it returns true for is not read. Throws
// AppError for an entry that is not a JSON object; convertRow may throw as well.
void convertRowTexts(const RowList &rows, const std::function<void(const JsonRow &)> &convertRow,
                     const std::function<bool(qsizetype index)> &reuse = {});

// Hands every entry of the JSON array in utf8 to take, in order: its text as it stands and, for
// an object, the row to read its keys from (nullptr for any other entry). False when the text
// is not a JSON array; take may have seen the entries before the fault.
bool forEachArrayEntry(const QByteArray &utf8, const std::function<void(QByteArray text, const JsonRow *row)> &take);
