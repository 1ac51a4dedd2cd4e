#pragma once

#include "core/records/parsed_rows.h"
#include "core/records/row_list.h"
#include "core/state/collection_source.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QString>

#include <any>
#include <optional>

class PreferencesStore;

// The offline snapshot of a collection: the rows exactly as the backend delivered them, as the
// text of a JSON array under the collection's key in the preferences store. The text stays
// UTF-8 bytes all the way from the file to the parser and from the encoder to the file.

struct DecodedSnapshot
{
    QJsonArray rows;
    bool shortened = false; // some rows were dropped, so the stored text is out of date
};

// Decodes a snapshot's UTF-8 text and drops the rows the predicate names (if there is one).
// nullopt when the text is not a JSON array.
std::optional<DecodedSnapshot> decodeSnapshot(const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop);

// The snapshot text of the rows, in UTF-8.
QByteArray encodeSnapshot(const QJsonArray &rows);

// Turns a collection's rows into its records; throws AppError when a row does not convert.
using RecordsFromRows = std::function<std::any(const RowList &rows)>;
// Turns a snapshot text straight into records (see convertParsedRows), storing them in records
// when every row converted.
using RecordsFromText = std::function<ParsedRowsOutcome(
    const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop, std::any &records)>;

// Reads, cleans and converts the snapshot of a source, on worker threads. The text goes the
// fast way (fromText) when there is one; a snapshot with rows to drop, or a collection without
// a fast way, is decoded with Qt's parser, written back shortened before this returns, and
// converted with fromRows. nullopt when there is no snapshot, or it cannot be read, decoded,
// written back or converted.
QCoro::Task<std::optional<std::any>> loadSnapshotRecords(CollectionSource source, RecordsFromText fromText,
                                                         RecordsFromRows fromRows);

// Encodes rows on a worker thread and stores them as the snapshot under key. Throws AppError
// when the store cannot write. A store closed while the rows were encoded (the program is
// ending) gets nothing.
QCoro::Task<> saveSnapshot(QPointer<PreferencesStore> store, QString key, QJsonArray rows);
