/*
 * Writes a SQLite file by hand with an early transactions table and one row, then opens that file
 * through Database and queries it. The row must survive, the columns batch_id and order_id must
 * read as null, and the index transactions_batch must exist. The handmade connection is closed and
 * removed before Database touches the file, and Database then opens it twice.
 */
#include "server/storage/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A database written before a column was added opens with the column, and its older rows read
// that column as null.
class SchemaUpgradeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void olderTransactionsGainTheImportColumns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pennyloft.sqlite3"));
        {
            // The transactions table as the first version of the server made it.
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery query(old);
            QVERIFY(
                query.exec(QStringLiteral("CREATE TABLE \"transactions\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "\"user_id\" TEXT NOT NULL, \"from_account\" INTEGER, "
                                          "\"to_account\" INTEGER, \"amount\" REAL NOT NULL, "
                                          "\"type\" TEXT NOT NULL, \"category\" TEXT, "
                                          "\"description\" TEXT, \"time\" TEXT NOT NULL) STRICT")));
            // The new columns are checked through this row, so it has to be in the file before
            // Database opens it. The accounts, category and description are left null, which the
            // old table allows.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO transactions (user_id, amount, type, time) "
                                              "VALUES ('u', 30, 'expense', '2025-03-07T21:05:00.000')")));
            old.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed. The inner
        // braces end both objects first.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        for (int opening = 0; opening < 2; ++opening) { // the second time finds the columns there
            // The object goes away at the end of each pass, so the second pass opens the file
            // afresh.
            Database database(path);
            QString error;
            QVERIFY2(database.open(&error), qPrintable(error));
            const QList<QVariantList> rows =
                database.query(QStringLiteral("SELECT amount, batch_id, order_id FROM transactions"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().at(0).toDouble(), 30.0);
            QVERIFY(rows.first().at(1).isNull());
            QVERIFY(rows.first().at(2).isNull());
            QVERIFY(!database
                         .query(QStringLiteral(
                             "SELECT 1 FROM pragma_index_list('transactions') WHERE name = 'transactions_batch'"))
                         .isEmpty());
        }
    }
};

// The Q_OBJECT class is defined in a .cpp, so moc's output has to be included below it.
QTEST_GUILESS_MAIN(SchemaUpgradeTest)
#include "tst_schema_upgrade.moc"
