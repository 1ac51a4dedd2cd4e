#pragma once

#include "core/errors/app_error.h"
#include "core/records/parsed_rows.h"
#include "core/state/live_collection.h"

#include <QList>

// A live collection whose value is the list of records of one record type. Model provides
// `static Model fromJson(const QJsonObject &)`, which throws AppError for a row it cannot read.
template<typename Model>
class ModelCollection : public LiveCollection
{
public:
    ModelCollection(std::function<CollectionSource()> watch, std::chrono::milliseconds retryInterval,
                    QObject *parent = nullptr)
        : LiveCollection(std::move(watch), &ModelCollection::toRecords, retryInterval, parent)
    {
        setSnapshotConverter(&ModelCollection::snapshotToRecords);
    }

    const QList<Model> &value() const { return m_value; }

protected:
    void adopt(std::any records) override { m_value = std::any_cast<QList<Model>>(std::move(records)); }

private:
    static std::any toRecords(const RowList &rows)
    {
        QList<Model> records;
        records.reserve(rows.size());
        convertRowTexts(rows, [&records](const JsonRow &row) { records.append(Model::fromJson(row)); });
        return records;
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
