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
        : LiveCollection(std::move(watch), retryInterval, parent)
    {
        start();
    }

    const QList<Model> &value() const { return m_value; }

protected:
    void adoptRows(const QJsonArray &rows) override
    {
        QList<Model> records;
        records.reserve(rows.size());
        for (const QJsonValue &row : rows) {
            if (!row.isObject())
                throw AppError::format(QStringLiteral("A delivered row is not a JSON object."));
            records.append(Model::fromJson(row.toObject()));
        }
        m_value = std::move(records);
    }

private:
    QList<Model> m_value;
};
