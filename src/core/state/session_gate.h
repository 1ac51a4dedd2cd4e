#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class LiveCollection;
class PreferencesStore;

// Lets the live collections run only while a user is signed in, and keeps the offline
// snapshots to the user they belong to.
//
// Once signed out, the backend answers as an anonymous caller: a collection that went on would
// read empty tables and overwrite the user's snapshots with them. So without a user the gate is
// closed and its collections are suspended, still showing what they have. When a user signs
// in, the gate compares the user with the one the snapshots were saved for (kept under
// SnapshotKeys::owner); for a different user it removes the five snapshots and empties the
// collections' values first. Then it opens and the collections start afresh.
class SessionGate : public QObject
{
    Q_OBJECT
public:
    // The store must outlive the gate. The gate starts closed, without a user.
    explicit SessionGate(PreferencesStore *store, QObject *parent = nullptr);

    // The signed-in user's id, empty when nobody is signed in.
    void setUser(QString userId);

    bool isOpen() const { return m_open; }

    // Makes the collection run only while the gate is open; a collection that arrives while it
    // is closed is suspended at once, before its first run.
    void follow(LiveCollection *collection);

Q_SIGNALS:
    // The snapshots now belong to the signed-in user; snapshotsCleared: they belonged to
    // another user and were removed.
    void opened(bool snapshotsCleared);
    void closed();

private:
    QCoro::Task<> claimSnapshots(QString userId, quint64 generation);

    PreferencesStore *m_store;
    QString m_userId;
    quint64 m_generation = 0; // moved on by every change of user, so a late claim is dropped
    bool m_open = false;
};
