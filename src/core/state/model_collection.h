#pragma once

#include "core/errors/app_error.h"
#include "core/records/parsed_rows.h"
#include "core/state/live_collection.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <memory>

// A live collection whose value is the list of records of one record type. Model provides
// `static Model fromJson(const QJsonObject &)`, which throws AppError for a row it cannot read.
template<typename Model>
class ModelCollection : public LiveCollection
{
public:
    ModelCollection(std::function<CollectionSource()> watch, std::chrono::milliseconds retryInterval,
                    QObject *parent = nullptr)
        : LiveCollection(std::move(watch), reusingConverter(), retryInterval, parent)
    {
        setSnapshotConverter(&ModelCollection::snapshotToRecords);
    }

    const QList<Model> &value() const { return m_value; }

protected:
    void adopt(std::any records) override { m_value = std::any_cast<QList<Model>>(std::move(records)); }

private:
    // The rows and records of the last list converted. A list delivered after a change shares
    // the texts of every row that did not change with the list before it, so those rows' records
    // are copied instead of read again: a change to one row of 100,000 reads one row. A shared
    // text is a row that did not change, as texts are never modified, and the list kept here
    // keeps every one of them from being freed and its address reused.
    struct LastConversion
    {
        QMutex mutex; // conversions run one after another, but a snapshot's may run beside them
        RowList rows;
        QList<Model> records;
    };

    static RowsConverter reusingConverter()
    {
        return [last = std::make_shared<LastConversion>()](const RowList &rows) -> std::any {
            QList<Model> records;
            if (rows.isEmpty())
                return records; // asked on the interface thread too: the last list stays
            const QMutexLocker locker(&last->mutex);
            QHash<const char *, qsizetype> earlier;
            earlier.reserve(last->rows.size());
            for (qsizetype index = 0; index < last->rows.size(); ++index)
                earlier.insert(last->rows.text(index).constData(), index);
            records.reserve(rows.size());
            convertRowTexts(
                rows, [&records](const JsonRow &row) { records.append(Model::fromJson(row)); },
                [&](qsizetype index) {
                    const auto found = earlier.constFind(rows.text(index).constData());
                    if (found == earlier.cend())
                        return false;
                    records.append(last->records.at(*found));
                    return true;
                });
            last->rows = rows;
            last->records = records;
            return records;
        };
    }

    static ParsedRowsOutcome snapshotToRecords(const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop,
                                               std::any &records)
    {
        QList<Model> converted;
        const ParsedRowsOutcome outcome = convertParsedRows(
            utf8, drop, [&converted](const JsonRow &row) { converted.append(Model::fromJson(row)); },
            [&converted](qsizetype entries) { converted.reserve(entries); });
        if (outcome == ParsedRowsOutcome::Converted)
            records = std::move(converted);
        return outcome;
    }

    QList<Model> m_value;
};
