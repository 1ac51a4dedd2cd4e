/*
 * Checks the list that keeps a table's rows current: a full read arrives as JSON text, then
 * INSERT, UPDATE and DELETE changes are applied one after another. Rows are found by id and placed
 * by one order column, with null or missing values last. Table-driven cases pin down single
 * merges, which replies count as a list, and the comparison itself. A longer run of random changes
 * compares the list with a plain map and uses the list's own comparison to check the order.
 */
#include "core/backend/realtime/ordered_row_list.h"
#include "row_ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Text that does not parse gives a null document and so an empty array, without any error. A typo
// in a table literal therefore shows up as missing rows in the comparison.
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

        // The start list is already in the expected order, newest first, with the row whose time
        // is null at the end. The cases that share it differ only in the change they apply.
        const QJsonArray byTime = parse(R"([{"id":1,"time":"2026-08-03T10:00:00"},
                                           {"id":2,"time":"2026-08-02T10:00:00"},
                                           {"id":3,"time":"2026-08-01T10:00:00"},
                                           {"id":4,"time":null}])");
        QTest::newRow("newest insert goes first")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-04T00:00:00"}}])")
            << QList<qint64>{9, 1, 2, 3, 4};
        // Noon on 2 August falls between row 1 (3 August, 10:00) and row 2 (2 August, 10:00), so
        // the new row takes the second place.
        QTest::newRow("insert between") << QStringLiteral("time") << byTime
                                        << parse(
                                               R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-02T12:00:00"}}])")
                                        << QList<qint64>{1, 9, 2, 3, 4};
        // A missing time ranks like the null of row 4. The two tie, and a new row goes behind
        // those it ties with, so 9 comes after 4.
        QTest::newRow("insert without a time goes after the dated rows")
            << QStringLiteral("time") << byTime << parse(R"([{"type":"INSERT","record":{"id":9}}])")
            << QList<qint64>{1, 2, 3, 4, 9};
        QTest::newRow("insert tying a row goes after it")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":9,"time":"2026-08-02T10:00:00"}}])")
            << QList<qint64>{1, 2, 9, 3, 4};
        // The expected ids show only that the row kept its place; keepsTheChangedRowsContent
        // checks that new content is stored.
        QTest::newRow("update keeping its time stays put and changes the row")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":2,"time":"2026-08-02T10:00:00","amount":5}}])")
            << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("update moving the time moves the row")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":3,"time":"2026-09-01T00:00:00"}}])")
            << QList<qint64>{3, 1, 2, 4};
        // An UPDATE may name a row the list does not hold. It is then placed like an insert: noon
        // on 1 August comes after row 2 and before row 3.
        QTest::newRow("update of an unknown row adds it")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"UPDATE","record":{"id":9,"time":"2026-08-01T12:00:00"}}])")
            << QList<qint64>{1, 2, 9, 3, 4};
        // A repeated INSERT must not leave two rows with the same id.
        QTest::newRow("insert of a known id replaces it")
            << QStringLiteral("time") << byTime
            << parse(R"([{"type":"INSERT","record":{"id":1,"time":"2026-08-03T10:00:00"}}])")
            << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("delete by the old record's id")
            << QStringLiteral("time") << byTime << parse(R"([{"type":"DELETE","old_record":{"id":2}}])")
            << QList<qint64>{1, 3, 4};
        QTest::newRow("delete of an unknown id changes nothing")
            << QStringLiteral("time") << byTime << parse(R"([{"type":"DELETE","old_record":{"id":42}}])")
            << QList<qint64>{1, 2, 3, 4};
        // Compared as text in descending order, 9 would come before 11 and 10. The expected 11,
        // 10, 9, 3, 2 is possible only when the values are compared as numbers.
        QTest::newRow("numbers compare as numbers")
            << QStringLiteral("id") << parse(R"([{"id":10},{"id":9},{"id":2}])")
            << parse(R"([{"type":"INSERT","record":{"id":11}},{"type":"INSERT","record":{"id":3}}])")
            << QList<qint64>{11, 10, 9, 3, 2};
        // An empty column name means no sorting. Step by step: 5, 1, 3 becomes 5, 1, 3, 2 with the
        // insert, the update leaves 5 in place, and the delete of 1 leaves 5, 3, 2.
        QTest::newRow("without an order new rows go last, updates stay")
            << QString() << parse(R"([{"id":5,"v":1},{"id":1,"v":1},{"id":3,"v":1}])")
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

        // fromArrayText returns an optional that is empty when the text is no array. The rows here
        // are serialised from a QJsonArray, so there is a value to take.
        OrderedRowList list = *OrderedRowList::fromArrayText(QJsonDocument(initial).toJson(), TableStreamOrder{column});
        // Changes are applied in the order they are listed, since a later one may depend on an
        // earlier one. std::as_const keeps the range loop from detaching the shared array.
        for (const QJsonValue &change : std::as_const(changes))
            list.apply(change.toObject());
        QCOMPARE(rowIds(list.rows()), expected);
    }

    // A full read is parsed by simdjson into row texts: they must read back as Qt reads the
    // reply, keep ids that changes find, and let a repeated row deliver nothing.
    void readsAFullReadAsQtDoes()
    {
        // A note with an escaped quote and a line break, an id beyond a double's 53 bits, a
        // number written with an exponent, a row without an id, and an entry that is no row.
        const QByteArray reply =
            " [{\"time\":\"2026-08-02T10:00:00\",\"id\":2,\"amount\":4.37,\"note\":\"超市 \\\"周末\\\"\\n\"},"
            "{\"id\":9007199254740993,\"time\":null,\"amount\":1e3},"
            "{\"id\":1.5,\"amount\":-0.0},"
            "{\"amount\":1,\"tags\":[\"a\",{\"b\":null}]},"
            "7] ";
        const std::optional<OrderedRowList> list =
            OrderedRowList::fromArrayText(reply, TableStreamOrder{QStringLiteral("time")});
        QVERIFY(list);
        // Qt's own parser serves as the reference for the whole reply, so order, escapes, numbers
        // and the entry that is no object must all agree.
        QCOMPARE(list->rows().toJsonArray(), QJsonDocument::fromJson(reply).array());
        // The stored text of an entry ends with the entry itself: the blank and bracket after the
        // 7 are not part of it.
        QCOMPARE(list->rows().text(4), QByteArray("7"));

        OrderedRowList merged = *list;
        // The same values with the keys in another order are no change, so apply must return
        // false. A comparison of the raw texts would wrongly report one.
        QVERIFY(!merged.apply(
            QJsonDocument::fromJson(
                "{\"type\":\"UPDATE\",\"record\":{\"amount\":4.37,\"id\":2,\"note\":\"超市 \\\"周末\\\"\\n\","
                "\"time\":\"2026-08-02T10:00:00\"}}")
                .object()));
        // The id is 2^53 + 1, which a double would round to 9007199254740992, so finding the row
        // needs the exact integer. The amount 1000 must also equal the 1e3 of the reply.
        QVERIFY(!merged.apply(
            QJsonDocument::fromJson(R"({"type":"UPDATE","record":{"id":9007199254740993,"time":null,"amount":1000}})")
                .object()));
        // A fractional id must find its row too; apply returns true because a row was removed.
        QVERIFY(merged.apply(QJsonDocument::fromJson(R"({"type":"DELETE","old_record":{"id":1.5}})").object()));
        QVERIFY(merged.apply(
            QJsonDocument::fromJson(R"({"type":"UPDATE","record":{"id":2,"time":"2026-08-02T10:00:00","amount":5}})")
                .object()));
        // Five entries were read and one was deleted. The updated row kept its time and so its
        // first place, where the new amount is looked up.
        QCOMPARE(merged.rows().size(), 4);
        QCOMPARE(merged.rows().object(0).value(QLatin1String("amount")).toDouble(), 5.0);
    }

    void readsOnlyAnArray_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("rows"); // -1: not a list of rows

        // Blank text is accepted as a list without rows, whereas an object or a damaged array is
        // refused as a whole, even if its first rows could be read.
        QTest::newRow("blank reply") << QByteArray(" \n") << 0;
        QTest::newRow("empty array") << QByteArray("[]") << 0;
        QTest::newRow("object") << QByteArray(R"({"id":1})") << -1;
        QTest::newRow("cut off") << QByteArray(R"([{"id":1},{"id":)") << -1;
        QTest::newRow("a row that is not JSON") << QByteArray(R"([{"id":1},{"id":tru}])") << -1;
        QTest::newRow("entries without a comma") << QByteArray(R"([{"id":1} {"id":2}])") << -1;
        QTest::newRow("text after the array") << QByteArray(R"([{"id":1}] [])") << -1;
        QTest::newRow("blanks around the entries") << QByteArray("[ {\"id\": 1} ,\n{\"id\":2}\n]\n") << 2;
    }

    void readsOnlyAnArray()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, rows);
        const std::optional<OrderedRowList> list = OrderedRowList::fromArrayText(reply, TableStreamOrder{});
        // Mapping an empty optional to -1 keeps a refused reply apart from an accepted list of 0
        // rows.
        QCOMPARE(list ? int(list->rows().size()) : -1, rows);
    }

    void keepsTheChangedRowsContent()
    {
        OrderedRowList list = *OrderedRowList::fromArrayText(R"([{"id":1,"time":"b","amount":1}])",
                                                             TableStreamOrder{QStringLiteral("time")});
        // The time stays the same, so the row does not move; its content must be replaced all the
        // same.
        list.apply(QJsonDocument::fromJson(R"({"type":"UPDATE","record":{"id":1,"time":"b","amount":7}})").object());
        QCOMPARE(list.rows().object(0).value(QLatin1String("amount")).toInt(), 7);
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

        // Days run from 00 to 35 and are padded to two digits, so that text order matches number
        // order: 07 sorts before 12. They need not be real dates, as they are compared as text.
        // About one row in ten gets no time.
        auto randomRow = [&](qint64 id) {
            QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("n"), int(random->bounded(1000))}};
            const int day = int(random->bounded(40));
            if (day < 36) // a few rows without a time
                row.insert(column, QStringLiteral("2026-08-%1").arg(day, 2, 10, QChar(u'0')));
            return row;
        };
        // With 3000 steps over 300 ids, each id is hit about ten times on average. Inserts
        // therefore meet known ids, and updates and deletes meet unknown ones.
        for (int step = 0; step < 3000; ++step) {
            const qint64 id = random->bounded(300);
            const int kind = int(random->bounded(3));
            if (kind == 2) {
                list.apply({{QStringLiteral("type"), QStringLiteral("DELETE")},
                            {QStringLiteral("old_record"), QJsonObject{{QStringLiteral("id"), id}}}});
                expected.remove(id);
            } else {
                // Kinds 0 and 1 both store the row in the map, because either change adds an
                // unknown id and replaces a known one.
                const QJsonObject row = randomRow(id);
                list.apply({{QStringLiteral("type"), kind == 0 ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")},
                            {QStringLiteral("record"), row}});
                expected.insert(id, row);
            }
        }

        const QJsonArray rows = list.rows().toJsonArray();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            // For an id the map lacks, value() returns an empty object, which cannot equal a row
            // that has an id. A row that should have been deleted is thus caught here.
            QCOMPARE(row, expected.value(row.value(QLatin1String("id")).toInteger()));
            // The test asks that a row does not belong before its predecessor, not that the
            // predecessor comes strictly first. Two rows of the same day tie, and the stricter
            // question would fail for them.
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
        // As text, "9" is greater than "10" and would come first when descending; by value 10
        // does.
        QTest::newRow("numbers by value, not by text") << QJsonValue(10) << QJsonValue(9) << true << true;
        // Null stays last in both directions, so reversing the order must not simply swap the
        // result of the comparison.
        QTest::newRow("null after text when descending")
            << QJsonValue(QStringLiteral("a")) << QJsonValue() << true << true;
        QTest::newRow("null after text when ascending")
            << QJsonValue(QStringLiteral("a")) << QJsonValue() << false << true;
        // For a tie, before() must be false, as a strict ordering requires. Both operands are
        // equal here, so swapping them would ask the same question again.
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
        // If a comes before b, the reverse must not hold as well, or a sorted position would be
        // ambiguous.
        if (aFirst)
            QVERIFY(!list.before(b, a));
    }
};

QTEST_GUILESS_MAIN(OrderedRowListTest)
#include "tst_ordered_row_list.moc"
