#pragma once

#include "core/errors/app_error.h"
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
    }

    const QList<Model> &value() const { return m_value; }

protected:
    void adopt(std::any records) override { m_value = std::any_cast<QList<Model>>(std::move(records)); }

private:
    static std::any toRecords(const QJsonArray &rows)
    {
        QList<Model> records;
        records.reserve(rows.size());
        for (const QJsonValue &row : rows) {
            if (!row.isObject())
                throw AppError::format(QStringLiteral("A delivered row is not a JSON object."));
            records.append(Model::fromJson(row.toObject()));
        }
        return records;
    }

    QList<Model> m_value;
};
