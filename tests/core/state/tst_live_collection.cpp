#include "fake_table_stream.h"
#include "name_collection.h"

#include "core/state/collection_snapshot.h"
#include "core/store/preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kKey = QStringLiteral("cache_names");

QJsonArray rows(std::initializer_list<std::pair<qint64, QString>> idsAndNames)
{
    QJsonArray array;
    for (const auto &[id, name] : idsAndNames)
        array.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    return array;
}

bool namedGone(const JsonRow &row)
{
    return row.value(QLatin1String("name")).text == QStringLiteral("gone");
}

// One collection over a temporary preferences store and fake streams, with the history of the
// lists it delivered.
struct Fixture
{
    QTemporaryDir dir;
    PreferencesStore store{dir.path()};
    FakeStreams streams;
    std::function<bool(const JsonRow &)> dropFromSnapshot;
    std::unique_ptr<NameCollection> collection;
    QList<QStringList> delivered;

    void setSnapshot(const QByteArray &utf8) { QCoro::waitFor(store.setUtf8Text(kKey, utf8)); }
    std::optional<QByteArray> snapshot() { return QCoro::waitFor(store.getUtf8Text(kKey)); }

    void start(std::chrono::milliseconds retryInterval = 50ms)
    {
        collection = std::make_unique<NameCollection>(
            [this] {
                return CollectionSource{[this] { return streams.open(); }, &store, kKey, dropFromSnapshot};
            },
            retryInterval);
        QObject::connect(collection.get(), &ObservableState::changed, collection.get(),
                         [this] { delivered.append(collection->value()); });
    }
};

} // namespace

class TestLiveCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program ends while a snapshot is being encoded on a worker thread: the write that
    // would follow finds the store closed and is dropped, instead of writing into freed memory.
    void snapshotEncodedAfterTheStoreClosedIsDropped()
    {
        QTemporaryDir dir;
        auto store = std::make_unique<PreferencesStore>(dir.path());
        QJsonArray many;
        for (int id = 0; id < 20000; ++id)
            many.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("row")}});
        QCoro::Task<> saving = saveSnapshot(store.get(), kKey, many);
        store.reset();
        QCoro::waitFor(std::move(saving));

        PreferencesStore reopened{dir.path()};
        QVERIFY(!QCoro::waitFor(reopened.getUtf8Text(kKey)));
    }

    void snapshotFirstThenStreamAndSnapshotRewritten()
    {
        Fixture f;
        f.setSnapshot(encodeSnapshot(rows({{1, "old"}})));
        f.start();
        QCOMPARE(f.collection->status(), ObservableState::Status::Loading);

        QTRY_VERIFY(f.streams.current());
        QCOMPARE(f.delivered, (QList<QStringList>{{"old"}}));
        QCOMPARE(f.collection->status(), ObservableState::Status::Data);

        // Columns the program does not read stay in the snapshot.
        QJsonArray fromBackend = rows({{2, "new"}, {1, "old"}});
        QJsonObject first = fromBackend[0].toObject();
        first.insert(QStringLiteral("user_id"), QStringLiteral("u-1"));
        fromBackend[0] = first;
        Q_EMIT f.streams.current()->delivered(fromBackend);
        QTRY_COMPARE(f.collection->value(), (QStringList{"new", "old"}));
        QTRY_COMPARE(f.snapshot(), std::optional(encodeSnapshot(fromBackend)));
    }

    void snapshotCleanUp_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("storedAfterLoad");

        QTest::newRow("dropped rows leave the stored snapshot too")
            << QByteArrayLiteral(R"([{"id":1,"name":"a"},{"id":2,"name":"gone"},{"id":3,"name":"b"}])")
            << QStringList{"a", "b"} << QByteArrayLiteral(R"([{"id":1,"name":"a"},{"id":3,"name":"b"}])");
        // Nothing dropped: the stored text is not rewritten, so its spacing stays as it was.
        const QByteArray untouched = QByteArrayLiteral(R"([ {"id": 1, "name": "a"} ])");
        QTest::newRow("nothing to drop") << untouched << QStringList{"a"} << untouched;
    }

    void snapshotCleanUp()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, storedAfterLoad);

        Fixture f;
        f.dropFromSnapshot = namedGone;
        f.setSnapshot(snapshot);
        f.start();
        QTRY_VERIFY(f.streams.current()); // the stream is opened after the snapshot step
        QCOMPARE(f.delivered, QList<QStringList>{shown});
        QCOMPARE(f.snapshot(), std::optional(storedAfterLoad));
    }

    // Without a usable snapshot and without a backend: one empty list, then quiet retries.
    void unusableSnapshotActsLikeFirstStart_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("snapshot");
        QTest::newRow("no snapshot") << std::optional<QByteArray>();
        QTest::newRow("not JSON") << std::optional<QByteArray>(QByteArrayLiteral("[{\"id\":1,"));
        QTest::newRow("not an array") << std::optional<QByteArray>(QByteArrayLiteral(R"({"id":1,"name":"a"})"));
        QTest::newRow("a row that does not convert")
            << std::optional<QByteArray>(QByteArrayLiteral(R"([{"id":1,"name":"a"},{"id":2}])"));
    }

    void unusableSnapshotActsLikeFirstStart()
    {
        QFETCH(std::optional<QByteArray>, snapshot);
        Fixture f;
        if (snapshot)
            f.setSnapshot(*snapshot);
        f.streams.refuse = true;
        f.start(20ms);

        QTRY_VERIFY(f.streams.opened >= 4);
        QCOMPARE(f.delivered, QList<QStringList>{{}});
        QCOMPARE(f.collection->status(), ObservableState::Status::Data);
        QVERIFY(f.collection->errorText().isEmpty());

        // The backend comes back: the list fills in without any action.
        f.streams.refuse = false;
        QTRY_VERIFY(f.streams.current());
        Q_EMIT f.streams.current()->delivered(rows({{1, "a"}}));
        QTRY_COMPARE(f.collection->value(), QStringList{"a"});
    }

    void snapshotIsNotReplacedWhileTheBackendIsAway()
    {
        Fixture f;
        f.setSnapshot(encodeSnapshot(rows({{1, "kept"}})));
        f.streams.refuse = true;
        f.start(20ms);
        QTRY_VERIFY(f.streams.opened >= 4);
        QCOMPARE(f.delivered, QList<QStringList>{{"kept"}});
    }

    // A broken stream or a list that does not convert: the list stays, the snapshot keeps the
    // last readable list, and the collection subscribes again after the interval.
    void failureKeepsTheListAndRetries_data()
    {
        QTest::addColumn<bool>("badRow");
        QTest::newRow("stream fails") << false;
        QTest::newRow("row does not convert") << true;
    }

    void failureKeepsTheListAndRetries()
    {
        QFETCH(bool, badRow);
        Fixture f;
        f.start(1s);
        QTRY_VERIFY(f.streams.current());
        QPointer<TableStream> first = f.streams.current();
        Q_EMIT first->delivered(rows({{1, "a"}}));
        const QByteArray savedText = encodeSnapshot(rows({{1, "a"}}));
        QTRY_COMPARE(f.snapshot(), std::optional(savedText));

        if (badRow)
            Q_EMIT first->delivered(QJsonArray{QJsonObject{{QStringLiteral("id"), 2}}});
        else
            Q_EMIT first->failed(QStringLiteral("Connection reset by peer"));
        QTRY_VERIFY(!first); // the broken subscription is gone
        QCOMPARE(f.streams.opened, 1); // not before the interval
        QCOMPARE(f.delivered, QList<QStringList>{{"a"}});

        QTRY_COMPARE(f.streams.opened, 2);
        QCOMPARE(f.snapshot(), std::optional(savedText));
        Q_EMIT f.streams.current()->delivered(rows({{1, "a"}, {2, "b"}}));
        QTRY_COMPARE(f.collection->value(), (QStringList{"a", "b"}));
    }

    // Lists are converted off the interface thread; a small list that follows a large one still
    // ends up as the value, and as the snapshot.
    void listsBecomeTheValueInTheOrderTheyCame()
    {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.streams.current());
        QJsonArray large;
        for (int i = 0; i < 20000; ++i)
            large.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("name"), QString::number(i)}});
        Q_EMIT f.streams.current()->delivered(large);
        Q_EMIT f.streams.current()->delivered(rows({{1, "last"}}));

        QTRY_COMPARE(f.snapshot(), std::optional(encodeSnapshot(rows({{1, "last"}}))));
        QCOMPARE(f.collection->value(), QStringList{"last"});
        QCOMPARE(f.delivered.size(), 2);
    }

    // A list whose conversion is done by the time it is awaited becomes the value at once; the
    // list before it, whose conversion ends later, is older and does not replace it.
    void olderListConvertedLaterDoesNotReplaceANewerOne()
    {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.streams.current());
        Q_EMIT f.streams.current()->delivered(rows({{1, "held"}}));
        Q_EMIT f.streams.current()->delivered(rows({{1, "done"}, {2, "newest"}}));
        QCOMPARE(f.collection->value(), (QStringList{"done", "newest"}));

        NameCollection::heldConversions().release();
        QTRY_COMPARE(f.snapshot(), std::optional(encodeSnapshot(rows({{1, "done"}, {2, "newest"}}))));
        QTest::qWait(200); // the older list's conversion ends meanwhile
        QCOMPARE(f.collection->value(), (QStringList{"done", "newest"}));
        QCOMPARE(f.delivered.size(), 1);
    }

    void endedStreamIsNotReopened()
    {
        Fixture f;
        f.start(20ms);
        QTRY_VERIFY(f.streams.current());
        Q_EMIT f.streams.current()->delivered(rows({{1, "a"}}));
        Q_EMIT f.streams.current()->ended();
        QTest::qWait(100);
        QCOMPARE(f.streams.opened, 1);
        QCOMPARE(f.collection->value(), QStringList{"a"});
    }

    void restartKeepsValueUntilTheNewRunDelivers()
    {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.streams.current());
        QPointer<TableStream> first = f.streams.current();
        Q_EMIT first->delivered(rows({{1, "a"}}));

        // Someone else wrote a fresh snapshot; the restarted collection starts from it.
        QTRY_VERIFY(f.snapshot());
        f.setSnapshot(encodeSnapshot(rows({{2, "fresh"}, {1, "a"}})));
        f.collection->restart();
        QCOMPARE(f.collection->status(), ObservableState::Status::Data);
        QCOMPARE(f.collection->value(), QStringList{"a"});
        QTRY_VERIFY(!first); // the old subscription is cancelled

        QTRY_COMPARE(f.streams.opened, 2);
        QCOMPARE(f.delivered.last(), (QStringList{"fresh", "a"}));
    }

    // A collection has caught up once a list from its stream is shown and saved; the snapshot
    // alone does not count, and a restart or a broken stream sets it back.
    void settlesOnceTheStreamsListIsSaved()
    {
        Fixture f;
        f.setSnapshot(encodeSnapshot(rows({{1, "old"}})));
        f.start(1s);
        QSignalSpy settled(f.collection.get(), &LiveCollection::settled);
        QTRY_VERIFY(f.streams.current());
        QCOMPARE(f.collection->value(), QStringList{"old"});
        QVERIFY(!f.collection->isSettled());

        Q_EMIT f.streams.current()->delivered(rows({{2, "new"}}));
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(f.collection->isSettled());
        QCOMPARE(f.snapshot(), std::optional(encodeSnapshot(rows({{2, "new"}}))));

        f.collection->restart();
        QVERIFY(!f.collection->isSettled());
        QTRY_COMPARE(f.streams.opened, 2);
        Q_EMIT f.streams.current()->delivered(rows({{2, "new"}}));
        QTRY_COMPARE(settled.size(), 2);

        Q_EMIT f.streams.current()->failed(QStringLiteral("Connection reset by peer"));
        QVERIFY(!f.collection->isSettled());
    }

    // After the snapshots were removed (a local reset) a restarted collection that cannot reach
    // the backend shows the empty list, not the data from before the reset.
    void restartWithoutSnapshotOrBackendShowsEmptyList()
    {
        Fixture f;
        f.setSnapshot(encodeSnapshot(rows({{1, "a"}})));
        f.start(20ms);
        QTRY_VERIFY(f.streams.current());
        f.streams.refuse = true;
        QCoro::waitFor(f.store.remove(kKey));
        f.collection->restart();
        QTRY_VERIFY(f.streams.opened >= 3);
        QCOMPARE(f.delivered, (QList<QStringList>{{"a"}, {}}));
    }

    // A listener that restarts the collection from inside a delivery leaves exactly one run.
    void restartFromAListenerLeavesOneSubscription()
    {
        Fixture f;
        f.start(20ms);
        QTRY_VERIFY(f.streams.current());
        bool restarted = false;
        QObject::connect(f.collection.get(), &ObservableState::changed, f.collection.get(), [&] {
            if (!std::exchange(restarted, true))
                f.collection->restart();
        });
        f.streams.current()->failed(QStringLiteral("gone")); // delivers the empty list
        QTRY_COMPARE(f.streams.opened, 2);
        QTest::qWait(100);
        QCOMPARE(f.streams.opened, 2);
    }

    // While suspended: no subscription, no retries, no snapshot writes, and the value stays; a
    // list still being converted is dropped. resume() starts afresh from the snapshot.
    void suspendedCollectionStaysQuietUntilResumed()
    {
        Fixture f;
        f.start(20ms);
        QTRY_VERIFY(f.streams.current());
        QPointer<TableStream> stream = f.streams.current();
        Q_EMIT stream->delivered(rows({{1, "a"}}));
        const QByteArray savedText = encodeSnapshot(rows({{1, "a"}}));
        QTRY_COMPARE(f.snapshot(), std::optional(savedText));

        Q_EMIT stream->delivered(rows({{1, "a"}, {2, "held"}}));
        f.collection->suspend();
        f.collection->restart();
        NameCollection::heldConversions().release();
        QTRY_VERIFY(!stream);
        QTest::qWait(150); // several retry intervals
        QCOMPARE(f.streams.opened, 1);
        QCOMPARE(f.delivered, QList<QStringList>{{"a"}});
        QCOMPARE(f.snapshot(), std::optional(savedText));

        f.collection->resume();
        QTRY_COMPARE(f.streams.opened, 2);
        QCOMPARE(f.delivered, (QList<QStringList>{{"a"}, {"a"}}));
    }

    void releaseCancelsTheSubscription()
    {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.streams.current());
        QPointer<TableStream> stream = f.streams.current();
        f.collection.reset();
        QVERIFY(!stream);
    }
};

QTEST_GUILESS_MAIN(TestLiveCollection)
#include "tst_live_collection.moc"
