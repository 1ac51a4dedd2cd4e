/*
 * Checks that RowJson::array writes the same bytes as Qt's own JSON classes for the same rows. A
 * case consists of rows, given as plain lists of values, and the reply keys with the columns they
 * show. Both ways of writing get the same input, so the expected text is computed and not spelled
 * out in the cases. The values carry no names: each list has to follow the column order of
 * sampleTable.
 */
#include "server/rest/row_json.h"
#include "server/rest/row_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// One column of each kind, in table order.
const TableSpec &sampleTable()
{
    // Static because the selected columns keep pointers into this table. A table built anew for
    // each call would leave them dangling.
    static const TableSpec table{QStringLiteral("samples"),
                                 {{QStringLiteral("id"), ColumnKind::BigInt},
                                  {QStringLiteral("user_id"), ColumnKind::Uuid},
                                  {QStringLiteral("amount"), ColumnKind::Double, true},
                                  {QStringLiteral("note"), ColumnKind::Text, true},
                                  {QStringLiteral("time"), ColumnKind::Timestamp}}};
    return table;
}

// Each pair is the reply key first and then the column it shows, which must be a column of
// sampleTable.
QList<SelectedColumn> selected(const QList<std::pair<QString, QString>> &keysAndColumns)
{
    QList<SelectedColumn> columns;
    for (const auto &[key, column] : keysAndColumns)
        columns.append({key, sampleTable().column(column)});
    return columns;
}

// What the reply held when every row went through a QJsonObject.
QByteArray throughJsonObjects(const QList<QVariantList> &rows, const QList<SelectedColumn> &columns)
{
    // The reference for the expected text. QJsonObject keeps its keys sorted and holds each of
    // them once, so the text has that order and no repeated key, whatever the selection looks
    // like. The direct writer has to arrive at the same result.
    QJsonArray list;
    for (const QJsonObject &row : wholeRowsToJson(sampleTable(), rows))
        list.append(projectRow(row, columns));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace

class RowJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text written straight from SQLite's values is the text QJsonDocument writes, so
    // clients and stored snapshots see no difference.
    void writesWhatQJsonDocumentWrites_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QList<SelectedColumn>>("columns");

        const QList<SelectedColumn> all = selected({{QStringLiteral("id"), QStringLiteral("id")},
                                                    {QStringLiteral("user_id"), QStringLiteral("user_id")},
                                                    {QStringLiteral("amount"), QStringLiteral("amount")},
                                                    {QStringLiteral("note"), QStringLiteral("note")},
                                                    {QStringLiteral("time"), QStringLiteral("time")}});
        const QString uuid = QStringLiteral("5b0c1f4e-1a2b-4c3d-8e9f-0a1b2c3d4e5f");
        const QString time = QStringLiteral("2025-03-01T12:30:00.000");
        // Fills in the user id and time, which are the same in all cases. The order must be that
        // of sampleTable, since a value is matched to its column by position.
        const auto row = [&](const QVariant &id, const QVariant &amount, const QVariant &note) {
            return QVariantList{id, uuid, amount, note, time};
        };

        QTest::newRow("no rows") << QList<QVariantList>() << all;
        // An empty QVariant stands for SQL NULL.
        QTest::newRow("nulls") << QList<QVariantList>{row(1, QVariant(), QVariant())} << all;
        // Covers a whole number held as a double, a fraction with no exact binary form, a negative
        // number, a very large and a very small one, and one with many digits.
        QTest::newRow("amounts") << QList<QVariantList>{row(1, 3000.0, QStringLiteral("a")),
                                                        row(2, 0.1, QStringLiteral("b")),
                                                        row(3, -12.35, QStringLiteral("c")),
                                                        row(4, 1e300, QStringLiteral("d")),
                                                        row(5, 2.5e-7, QStringLiteral("e")),
                                                        row(6, 123456789.125, QStringLiteral("f"))}
                                 << all;
        // A double is exact for whole numbers only up to 2^53. An id that passed through one would
        // change: 9223372036854775807 would become 9223372036854775808.
        QTest::newRow("ids at the ends of bigint")
            << QList<QVariantList>{row(std::numeric_limits<qint64>::max(), 1.0, QStringLiteral("a")),
                                   row(std::numeric_limits<qint64>::min(), 1.0, QStringLiteral("b"))}
            << all;
        // Covers the characters JSON must escape, control characters with and without a short form
        // such as \n, and a slash. The last row has text beyond ASCII; its emoji takes two QChars
        // and must come out as one UTF-8 character.
        QTest::newRow("text to escape")
            << QList<QVariantList>{row(1, 1.0, QStringLiteral("quote \" backslash \\ slash /")),
                                   row(2, 1.0,
                                       QStringLiteral("tab\tline\nreturn\rbell\x07 form\f back\b nul") + QChar(0) +
                                           QStringLiteral("x\x1f")),
                                   row(3, 1.0, QStringLiteral("午饭 沙县小吃 🍜 é"))}
            << all;
        // The selection is not in sorted order, but the expected text is: Zeta, amount, id, when.
        // Capitals sort before small letters.
        QTest::newRow("renamed and reordered") << QList<QVariantList>{row(7, 9.5, QStringLiteral("n"))}
                                               << selected({{QStringLiteral("when"), QStringLiteral("time")},
                                                            {QStringLiteral("amount"), QStringLiteral("amount")},
                                                            {QStringLiteral("Zeta"), QStringLiteral("note")},
                                                            {QStringLiteral("id"), QStringLiteral("id")}});
        // Two columns share the key x, and the expected object can hold it only once.
        QTest::newRow("one key chosen twice") << QList<QVariantList>{row(7, 9.5, QStringLiteral("n"))}
                                              << selected({{QStringLiteral("x"), QStringLiteral("note")},
                                                           {QStringLiteral("id"), QStringLiteral("id")},
                                                           {QStringLiteral("x"), QStringLiteral("amount")}});
    }

    void writesWhatQJsonDocumentWrites()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QList<SelectedColumn>, columns);
        // Compares bytes and not parsed JSON, so a difference in key order, spacing, number format
        // or escapes also fails.
        QCOMPARE(RowJson::array(sampleTable(), rows, columns), throughJsonObjects(rows, columns));
    }
};

QTEST_GUILESS_MAIN(RowJsonTest)
#include "tst_row_json.moc"
