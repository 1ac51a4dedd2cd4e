#pragma once

#include "core/errors/app_error.h"
#include "core/state/live_collection.h"

#include <QFuture>
#include <QSemaphore>
#include <QStringList>

// A live collection of rows {"id": number, "name": text}, kept as the list of names.
class NameCollection : public LiveCollection
{
public:
    NameCollection(std::function<CollectionSource()> watch, std::chrono::milliseconds retryInterval)
        : LiveCollection(std::move(watch), &NameCollection::names, retryInterval)
    {}

    const QStringList &value() const { return m_names; }

    // A row named "held" keeps its list converting on the worker thread until this is released
    // once, so that a test can act while a conversion is certainly under way.
    static QSemaphore &heldConversions()
    {
        static QSemaphore gate;
        return gate;
    }

protected:
    void adopt(std::any records) override { m_names = std::any_cast<QStringList>(std::move(records)); }

    // A list whose first row is named "done" is converted at once, on the calling thread: its
    // future is finished before it is awaited.
    QFuture<std::optional<std::any>> convert(const RowList &rows) override
    {
        if (rows.isEmpty() || rows.object(0).value(QStringLiteral("name")) != QStringLiteral("done"))
            return LiveCollection::convert(rows);
        return QtFuture::makeReadyFuture(std::optional<std::any>(names(rows)));
    }

private:
    static std::any names(const RowList &rows)
    {
        QStringList names;
        for (const QJsonValue &row : rows.toJsonArray()) {
            const QJsonValue name = row.toObject().value(QStringLiteral("name"));
            if (!name.isString())
                throw AppError::format(QStringLiteral("row without a name"));
            if (name.toString() == QStringLiteral("held"))
                heldConversions().acquire();
            names.append(name.toString());
        }
        return names;
    }

    QStringList m_names;
};
