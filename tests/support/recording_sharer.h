#pragma once

#include "core/errors/app_error.h"
#include "core/export_service/file_sharer.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// A share facility that records what it was handed and, when told to, fails.
class RecordingSharer : public FileSharer
{
public:
    struct Call
    {
        QString path;
        QString text;
        QRect anchor;
    };
    QList<Call> calls;
    std::optional<QString> failure;

    QCoro::Task<> shareFile(QString path, QString text, QRect anchor) override
    {
        calls.append({path, text, anchor});
        if (failure)
            throw AppError::invalidArgument(*failure);
        co_return;
    }
};
