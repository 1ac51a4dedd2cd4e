#include "fake_table_stream.h"
#include "name_collection.h"

#include "core/state/collection_snapshot.h"
#include "core/state/session_gate.h"
#include "core/state/snapshot_keys.h"
#include "core/store/preferences_store.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QString namesSnapshot(const QStringList &names)
{
    QJsonArray rows;
    for (const QString &name : names)
        rows.append(QJsonObject{{QStringLiteral("id"), rows.size() + 1}, {QStringLiteral("name"), name}});
    return QString::fromUtf8(encodeSnapshot(rows));
}

// A gate over a temporary preferences store, following one collection whose snapshot is
// cache_accounts, with the history of the lists the collection delivered.
struct Fixture
{
    QTemporaryDir dir;
    PreferencesStore store{dir.path()};
    SessionGate gate{&store};
    FakeStreams streams;
    std::unique_ptr<NameCollection> collection;
    QList<QStringList> delivered;

    std::optional<QString> stored(const QString &key) { return QCoro::waitFor(store.getString(key)); }
    void setStored(const QString &key, const QString &text) { QCoro::waitFor(store.setString(key, text)); }

    void followCollection()
    {
        collection = std::make_unique<NameCollection>(
            [this] {
                return CollectionSource{[this] { return streams.open(); }, &store, SnapshotKeys::accounts, {}};
            },
            20ms);
        QObject::connect(collection.get(), &ObservableState::changed, collection.get(),
                         [this] { delivered.append(collection->value()); });
        gate.follow(collection.get());
    }
};

} // namespace

class TestSessionGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a user a collection does not even load its snapshot. When a user signs in, the
    // snapshots are kept if they are that user's (or nobody's yet) and removed, all five, if
    // they are another user's; either way they are then recorded as the user's.
    void signInClaimsTheSnapshots_data()
    {
        QTest::addColumn<std::optional<QString>>("owner");
        QTest::addColumn<bool>("kept");

        QTest::newRow("same user") << std::optional<QString>(QStringLiteral("ada")) << true;
        QTest::newRow("saved before owners were recorded") << std::optional<QString>() << true;
        QTest::newRow("another user") << std::optional<QString>(QStringLiteral("bob")) << false;
    }

    void signInClaimsTheSnapshots()
    {
        QFETCH(std::optional<QString>, owner);
        QFETCH(bool, kept);

        Fixture f;
        for (const QString &key : SnapshotKeys::all)
            f.setStored(key, namesSnapshot({key}));
        if (owner)
            f.setStored(SnapshotKeys::owner, *owner);
        f.followCollection();
        QTest::qWait(100);
        QCOMPARE(f.streams.opened, 0);
        QCOMPARE(f.collection->status(), ObservableState::Status::Loading);

        f.gate.setUser(QStringLiteral("ada"));
        QTRY_COMPARE(f.streams.opened, 1);
        QCOMPARE(f.stored(SnapshotKeys::owner), std::optional(QStringLiteral("ada")));
        for (const QString &key : SnapshotKeys::all)
            QCOMPARE(f.stored(key).has_value(), kept);
        QCOMPARE(f.delivered, QList<QStringList>{kept ? QStringList{SnapshotKeys::accounts} : QStringList{}});
    }

    // Signing out stops the collection where it is: its list and snapshot stay, and an anonymous
    // read never replaces them. The next user sees none of the first user's rows, not even
    // for a moment, and a sign-in that is undone before it was settled opens nothing.
    void collectionFollowsTheUser()
    {
        Fixture f;
        f.gate.setUser(QStringLiteral("ada"));
        QTRY_VERIFY(f.gate.isOpen());
        f.followCollection();
        QTRY_VERIFY(f.streams.current());
        Q_EMIT f.streams.current()->delivered(QJsonArray{QJsonObject{{"id", 1}, {"name", "ada's"}}});
        const std::optional<QString> adaSnapshot = namesSnapshot({"ada's"});
        QTRY_COMPARE(f.stored(SnapshotKeys::accounts), adaSnapshot);

        QPointer<TableStream> adaStream = f.streams.current();
        f.gate.setUser(QString());
        QTRY_VERIFY(!adaStream);
        QTest::qWait(150); // several retry intervals
        QCOMPARE(f.streams.opened, 1);
        QCOMPARE(f.collection->value(), QStringList{"ada's"});
        QCOMPARE(f.stored(SnapshotKeys::accounts), adaSnapshot);

        f.gate.setUser(QStringLiteral("bob"));
        f.gate.setUser(QString());
        QTest::qWait(150);
        QCOMPARE(f.streams.opened, 1);
        QVERIFY(!f.gate.isOpen());

        f.gate.setUser(QStringLiteral("bob"));
        QTRY_COMPARE(f.streams.opened, 2);
        QCOMPARE(f.delivered, (QList<QStringList>{{"ada's"}, {}}));
        QCOMPARE(f.stored(SnapshotKeys::accounts), std::nullopt);
        Q_EMIT f.streams.current()->delivered(QJsonArray{QJsonObject{{"id", 1}, {"name", "bob's"}}});
        QTRY_COMPARE(f.stored(SnapshotKeys::accounts), std::optional(namesSnapshot({"bob's"})));
        QCOMPARE(f.stored(SnapshotKeys::owner), std::optional(QStringLiteral("bob")));
    }
};

QTEST_GUILESS_MAIN(TestSessionGate)
#include "tst_session_gate.moc"
