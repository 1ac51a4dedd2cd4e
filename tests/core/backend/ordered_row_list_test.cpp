#include "core/backend/realtime/ordered_row_list.h"
#include "row_ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

namespace {

QJsonArray parse(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

class OrderedRowListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mergesChanges_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonArray>("initial");
        QTest::addColumn<QJsonArray>("changes");
        QTest::addColumn<QList<qint64>>("expected");

        const QJsonArray byTime = parse(R"([{"id":1,"time":"2026-08-03T10:00:00"},
                                           {"id":2,"time":"2026-08-02T10:00:00"},
                                           {"id":3,"time":"2026-08-01T10:00:00"},
                                           {"id":4,"time":null}])");
        QTest::newRow("newest insert goes first") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-04T00:00:00"}}])")
            << QList<qint64>{9, 1, 2, 3, 4};
        QTest::newRow("insert between") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-02T12:00:00"}}])")
            << QList<qint64>{1, 9, 2, 3, 4};
        QTest::newRow("insert without a time goes after the dated rows") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9}}])") << QList<qint64>{1, 2, 3, 4, 9};
        QTest::newRow("insert tying a row goes after it") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-02T10:00:00"}}])")
            << QList<qint64>{1, 2, 9, 3, 4};
        QTest::newRow("update keeping its time stays put and changes the row") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":2,"time":"2026-08-02T10:00:00","amount":5}}])")
            << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("update moving the time moves the row") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":3,"time":"2026-09-01T00:00:00"}}])")
            << QList<qint64>{3, 1, 2, 4};
        QTest::newRow("update of an unknown row adds it") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":9,"time":"2026-08-01T12:00:00"}}])")
            << QList<qint64>{1, 2, 9, 3, 4};
        QTest::newRow("insert of a known id replaces it") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":1,"time":"2026-08-03T10:00:00"}}])")
            << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("delete by the old record's id") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"DELETE","old_record":{"id":2}}])") << QList<qint64>{1, 3, 4};
        QTest::newRow("delete of an unknown id changes nothing") << QStringLiteral("time") << byTime
            << parse(R"([{"type":"DELETE","old_record":{"id":42}}])") << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("numbers compare as numbers") << QStringLiteral("id") << parse(R"([{"id":10},{"id":9},{"id":2}])")
            << parse(R"([{"type":"INSERT","record":{"id":11}},{"type":"INSERT","record":{"id":3}}])")
            << QList<qint64>{11, 10, 9, 3, 2};
        QTest::newRow("without an order new rows go last, updates stay") << QString()
            << parse(R"([{"id":5,"v":1},{"id":1,"v":1},{"id":3,"v":1}])")
            << parse(R"([{"type":"INSERT","record":{"id":2}},{"type":"UPDATE","record":{"id":5,"v":2}},
                        {"type":"DELETE","old_record":{"id":1}}])")
            << QList<qint64>{5, 3, 2};
    }

    void mergesChanges()
    {
        QFETCH(QString, column);
        QFETCH(QJsonArray, initial);
        QFETCH(QJsonArray, changes);
        QFETCH(QList<qint64>, expected);

        OrderedRowList list(TableStreamOrder{column});
        list.reset(initial);
        for (const QJsonValue &change : std::as_const(changes))
            list.apply(change.toObject());
        QCOMPARE(rowIds(list.rows()), expected);
    }

    void keepsTheChangedRowsContent()
    {
        OrderedRowList list(TableStreamOrder{QStringLiteral("time")});
        list.reset(parse(R"([{"id":1,"time":"b","amount":1}])"));
        list.apply(QJsonDocument::fromJson(R"({"type":"UPDATE","record":{"id":1,"time":"b","amount":7}})").object());
        QCOMPARE(list.rows().at(0).toObject().value(QLatin1String("amount")).toInt(), 7);
    }

    // Random inserts, updates and deletes on a list with ties and missing values must leave
    // exactly the rows a plain map holds, in an order no adjacent pair violates.
    void staysSortedUnderRandomChanges()
    {
        QRandomGenerator generator(20260815); // fixed, so a failure can be replayed
        auto *random = &generator;
        const QString column = QStringLiteral("time");
        OrderedRowList list(TableStreamOrder{column});
        QMap<qint64, QJsonObject> expected;

        auto randomRow = [&](qint64 id) {
            QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("n"), int(random->bounded(1000))}};
            const int day = int(random->bounded(40));
            if (day < 36) // a few rows without a time
                row.insert(column, QStringLiteral("2026-08-%1").arg(day, 2, 10, QChar(u'0')));
            return row;
        };
        for (int step = 0; step < 3000; ++step) {
            const qint64 id = random->bounded(300);
            const int kind = int(random->bounded(3));
            if (kind == 2) {
                list.apply({{QStringLiteral("type"), QStringLiteral("DELETE")},
                            {QStringLiteral("old_record"), QJsonObject{{QStringLiteral("id"), id}}}});
                expected.remove(id);
            } else {
                const QJsonObject row = randomRow(id);
                list.apply({{QStringLiteral("type"), kind == 0 ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")},
                            {QStringLiteral("record"), row}});
                expected.insert(id, row);
            }
        }

        const QJsonArray rows = list.rows();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            QCOMPARE(row, expected.value(row.value(QLatin1String("id")).toInteger()));
            if (i > 0)
                QVERIFY2(!list.before(row.value(column), rows.at(i - 1).toObject().value(column)),
                         qPrintable(QStringLiteral("row %1 is out of order").arg(i)));
        }
    }

    void comparesAsTheOrderSays_data()
    {
        QTest::addColumn<QJsonValue>("a");
        QTest::addColumn<QJsonValue>("b");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("aFirst");

        QTest::newRow("later text first when descending")
            << QJsonValue(QStringLiteral("b")) << QJsonValue(QStringLiteral("a")) << true << true;
        QTest::newRow("earlier text first when ascending")
            << QJsonValue(QStringLiteral("a")) << QJsonValue(QStringLiteral("b")) << false << true;
        QTest::newRow("numbers by value, not by text") << QJsonValue(10) << QJsonValue(9) << true << true;
        QTest::newRow("null after text when descending")
            << QJsonValue(QStringLiteral("a")) << QJsonValue() << true << true;
        QTest::newRow("null after text when ascending")
            << QJsonValue(QStringLiteral("a")) << QJsonValue() << false << true;
        QTest::newRow("nulls tie") << QJsonValue() << QJsonValue() << true << false;
        QTest::newRow("equal texts tie") << QJsonValue(QStringLiteral("a")) << QJsonValue(QStringLiteral("a")) << true
                                         << false;
    }

    void comparesAsTheOrderSays()
    {
        QFETCH(QJsonValue, a);
        QFETCH(QJsonValue, b);
        QFETCH(bool, descending);
        QFETCH(bool, aFirst);

        const OrderedRowList list(TableStreamOrder{QStringLiteral("c"), descending});
        QCOMPARE(list.before(a, b), aFirst);
        if (aFirst)
            QVERIFY(!list.before(b, a));
    }
};

QTEST_GUILESS_MAIN(OrderedRowListTest)
#include "ordered_row_list_test.moc"
