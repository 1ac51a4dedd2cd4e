#include "core/state/session_gate.h"

#include "core/errors/app_error.h"
#include "core/logging/log_categories.h"
#include "core/state/live_collection.h"
#include "core/state/snapshot_keys.h"
#include "core/store/preferences_store.h"

#include <QPointer>

SessionGate::SessionGate(PreferencesStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{}

void SessionGate::setUser(QString userId)
{
    if (userId == m_userId)
        return; // a renewed token of the same user
    m_userId = userId;
    ++m_generation;
    if (m_open) {
        m_open = false;
        Q_EMIT closed();
    }
    if (!userId.isEmpty())
        claimSnapshots(userId, m_generation);
}

void SessionGate::follow(LiveCollection *collection)
{
    if (!m_open)
        collection->suspend();
    connect(this, &SessionGate::closed, collection, &LiveCollection::suspend);
    connect(this, &SessionGate::opened, collection, [collection](bool snapshotsCleared) {
        if (snapshotsCleared)
            collection->discardValue();
        collection->resume();
    });
}

QCoro::Task<> SessionGate::claimSnapshots(QString userId, quint64 generation)
{
    const QPointer<SessionGate> self(this);
    const auto superseded = [&] { return !self || m_generation != generation; };
    bool cleared = false;
    try {
        const std::optional<QString> owner = co_await m_store->getString(SnapshotKeys::owner);
        if (superseded())
            co_return;
        // Snapshots saved before their owner was recorded are taken to be this user's.
        if (owner && *owner != userId) {
            cleared = true;
            for (const QString &key : SnapshotKeys::all)
                co_await m_store->remove(key);
        }
        if (superseded())
            co_return;
        if (owner != userId)
            co_await m_store->setString(SnapshotKeys::owner, userId);
    } catch (const AppError &error) {
        // The collections must run all the same; they ignore a snapshot they cannot read.
        qCWarning(lcStore, "The offline data could not be assigned to the signed-in user: %s",
                  qPrintable(error.message()));
        cleared = true;
    }
    if (superseded())
        co_return;
    m_open = true;
    Q_EMIT opened(cleared);
}
