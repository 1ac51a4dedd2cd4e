#include "fake_table_stream.h"

#include "core/records/row_reader.h"
#include "core/state/model_collection.h"
#include "core/store/preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// A record that counts how many rows were read into records.
struct CountedName
{
    qint64 id = 0;
    QString name;

    static inline std::atomic<int> reads = 0;

    static CountedName fromJson(JsonRow row)
    {
        ++reads;
        const RowReader reader(row, QLatin1String("names"));
        return {reader.integer(QLatin1String("id")), reader.text(QLatin1String("name"))};
    }
};

class NamesProvider : public ModelCollection<CountedName>
{
public:
    using ModelCollection::ModelCollection;
};

QByteArray row(qint64 id, const char *name)
{
    return QStringLiteral(R"({"id":%1,"name":"%2"})").arg(id).arg(QString::fromUtf8(name)).toUtf8();
}

QStringList names(const QList<CountedName> &records)
{
    QStringList result;
    for (const CountedName &record : records)
        result.append(QStringLiteral("%1:%2").arg(record.id).arg(record.name));
    return result;
}

} // namespace

class TestModelCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A list delivered after a change shares the texts of the rows that did not change with the
    // list before it: only new and changed rows are read again, and the records keep the order.
    void readsOnlyTheRowsThatChanged()
    {
        QTemporaryDir dir;
        PreferencesStore store{dir.path()};
        FakeStreams streams;
        NamesProvider provider{
            [&] {
                return CollectionSource{[&] { return streams.open(); }, &store, QStringLiteral("cache_names"), {}};
            },
            50ms};
        QTRY_VERIFY(streams.current());

        const QByteArray breakfast = row(1, "早餐");
        const QByteArray metro = row(2, "地铁");
        const QByteArray lunch = row(3, "午饭");
        const QByteArray renamed = row(1, "早饭");
        struct Step
        {
            QList<QByteArray> texts;
            QStringList shown;
            int reads;
        };
        const QList<Step> steps{
            {{breakfast, metro}, {"1:早餐", "2:地铁"}, 2},
            {{breakfast, lunch, metro}, {"1:早餐", "3:午饭", "2:地铁"}, 1}, // a row inserted
            {{renamed, lunch, metro}, {"1:早饭", "3:午饭", "2:地铁"}, 1}, // a row changed
            {{row(1, "早饭"), lunch}, {"1:早饭", "3:午饭"}, 1}, // removed; equal bytes, not shared
        };
        for (const Step &step : steps) {
            const int before = CountedName::reads;
            Q_EMIT streams.current()->delivered(RowList(step.texts));
            QTRY_COMPARE(names(provider.value()), step.shown);
            QCOMPARE(CountedName::reads - before, step.reads);
        }
    }
};

QTEST_GUILESS_MAIN(TestModelCollection)
#include "tst_model_collection.moc"
