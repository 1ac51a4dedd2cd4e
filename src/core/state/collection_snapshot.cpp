#include "core/state/collection_snapshot.h"

#include "core/errors/app_error.h"
#include "core/store/preferences_store.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent>

std::optional<DecodedSnapshot> decodeSnapshot(const QString &text,
                                              const std::function<bool(const QJsonObject &)> &drop)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    DecodedSnapshot snapshot{document.array(), false};
    if (!drop)
        return snapshot;

    QJsonArray kept;
    for (const QJsonValue &row : std::as_const(snapshot.rows)) {
        if (row.isObject() && drop(row.toObject()))
            snapshot.shortened = true;
        else
            kept.append(row);
    }
    if (snapshot.shortened)
        snapshot.rows = kept;
    return snapshot;
}

QString encodeSnapshot(const QJsonArray &rows)
{
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QCoro::Task<std::optional<QJsonArray>> loadSnapshot(CollectionSource source)
{
    try {
        const std::optional<QString> text = co_await source.store->getString(source.snapshotKey);
        if (!text)
            co_return std::nullopt;

        const std::optional<DecodedSnapshot> snapshot =
            co_await QtConcurrent::run(decodeSnapshot, *text, source.dropFromSnapshot);
        if (!snapshot)
            co_return std::nullopt;

        if (snapshot->shortened)
            co_await saveSnapshot(source.store, source.snapshotKey, snapshot->rows);
        co_return snapshot->rows;
    } catch (const AppError &) {
        co_return std::nullopt; // an unreadable snapshot is as good as none
    }
}

QCoro::Task<> saveSnapshot(PreferencesStore *store, QString key, QJsonArray rows)
{
    const QString text = co_await QtConcurrent::run(encodeSnapshot, rows);
    co_await store->setString(key, text);
}
