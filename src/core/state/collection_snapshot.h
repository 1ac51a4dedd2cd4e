#pragma once

#include "core/state/collection_source.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

#include <optional>

class PreferencesStore;

// The offline snapshot of a collection: the rows exactly as the backend delivered them, as the
// text of a JSON array under the collection's key in the preferences store.

struct DecodedSnapshot
{
    QJsonArray rows;
    bool shortened = false; // some rows were dropped, so the stored text is out of date
};

// Decodes a snapshot text and drops the rows the predicate names (if there is one).
// nullopt when the text is not a JSON array.
std::optional<DecodedSnapshot> decodeSnapshot(const QString &text,
                                              const std::function<bool(const QJsonObject &)> &drop);

QString encodeSnapshot(const QJsonArray &rows);

// Reads, decodes and cleans the snapshot of a source; a shortened snapshot is written back
// before this returns. Decoding runs on a worker thread. nullopt when there is no snapshot or it
// cannot be read, decoded or written back.
QCoro::Task<std::optional<QJsonArray>> loadSnapshot(CollectionSource source);

// Encodes rows on a worker thread and stores them as the snapshot under key. Throws AppError
// when the store cannot write.
QCoro::Task<> saveSnapshot(PreferencesStore *store, QString key, QJsonArray rows);
