#include "core/state/collection_snapshot.h"

#include "core/errors/app_error.h"
#include "core/store/preferences_store.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent>

std::optional<DecodedSnapshot> decodeSnapshot(const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    DecodedSnapshot snapshot{document.array(), false};
    if (!drop)
        return snapshot;

    QJsonArray kept;
    for (const QJsonValue &row : std::as_const(snapshot.rows)) {
        if (row.isObject() && drop(JsonRow(row.toObject())))
            snapshot.shortened = true;
        else
            kept.append(row);
    }
    if (snapshot.shortened)
        snapshot.rows = kept;
    return snapshot;
}

QByteArray encodeSnapshot(const QJsonArray &rows)
{
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

namespace {

struct TextConversion
{
    ParsedRowsOutcome outcome;
    std::any records;
};

TextConversion convertText(const RecordsFromText &fromText, const QByteArray &utf8,
                           const std::function<bool(const JsonRow &)> &drop)
{
    TextConversion conversion;
    conversion.outcome = fromText(utf8, drop, conversion.records);
    return conversion;
}

std::optional<std::any> convertRows(const RecordsFromRows &fromRows, const QJsonArray &rows)
{
    try {
        return fromRows(rows);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<std::any>> loadSnapshotRecords(CollectionSource source, RecordsFromText fromText,
                                                         RecordsFromRows fromRows)
{
    // The store may close while the text is decoded on a worker thread.
    const QPointer<PreferencesStore> store = source.store;
    try {
        const std::optional<QByteArray> text = co_await store->getUtf8Text(source.snapshotKey);
        if (!text)
            co_return std::nullopt;

        if (fromText) {
            TextConversion fast = co_await QtConcurrent::run(convertText, fromText, *text, source.dropFromSnapshot);
            if (fast.outcome == ParsedRowsOutcome::Converted)
                co_return std::move(fast.records);
            if (fast.outcome != ParsedRowsOutcome::RowsToDrop)
                co_return std::nullopt;
        }

        const std::optional<DecodedSnapshot> snapshot =
            co_await QtConcurrent::run(decodeSnapshot, *text, source.dropFromSnapshot);
        if (!snapshot)
            co_return std::nullopt;
        if (snapshot->shortened)
            co_await saveSnapshot(store, source.snapshotKey, snapshot->rows);
        std::optional<std::any> records = co_await QtConcurrent::run(convertRows, fromRows, snapshot->rows);
        co_return records;
    } catch (const AppError &) {
        co_return std::nullopt; // an unreadable snapshot is as good as none
    }
}

QCoro::Task<> saveSnapshot(QPointer<PreferencesStore> store, QString key, QJsonArray rows)
{
    const QByteArray text = co_await QtConcurrent::run(encodeSnapshot, rows);
    if (store)
        co_await store->setUtf8Text(key, text);
}
