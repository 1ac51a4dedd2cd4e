#pragma once

#include "core/backend/table_stream.h"
#include "core/errors/app_error.h"

#include <QList>
#include <QPointer>

#include <memory>

// Stands in for the backend client's change streams: tests make subscribing fail, and make the
// open streams deliver, fail or end.
class FakeStreams
{
public:
    bool refuse = false; // subscribing fails while set

    std::unique_ptr<TableStream> open()
    {
        ++opened;
        if (refuse)
            throw AppError::connection(QStringLiteral("Connection refused"));
        auto stream = std::make_unique<TableStream>();
        streams.append(stream.get());
        return stream;
    }

    // The stream opened last, while the collection still holds it; null once it was deleted.
    TableStream *current() const { return streams.isEmpty() ? nullptr : streams.last().data(); }

    int opened = 0;
    QList<QPointer<TableStream>> streams;
};
