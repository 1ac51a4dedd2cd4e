// The query grammar of the tables as a table of cases: a query string and the SQL it becomes
// (with its bound values), or the error it is refused with. Every accepted case is also run on
// a real SQLite database, so the SQL is known to be valid.

#include "server/rest/rest_error.h"
#include "server/rest/table_sql.h"
#include "server/storage/database.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The bound values after the owner's id, as text: numbers plain, texts quoted.
QString describe(const QVariantList &values)
{
    // The quotes tell a bound text from a bound number, "5" from 5. Quotes inside a text are not
    // escaped, so the value c"d is shown as "c"d".
    QStringList parts;
    // Index 0 is the owner's id, which queryBecomesBoundSql checks separately. A list that holds
    // nothing else gives an empty string, as the cases without values expect.
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        parts.append(value.typeId() == QMetaType::QString ? QLatin1Char('"') + value.toString() + QLatin1Char('"')
                                                          : value.toString());
    }
    return parts.join(QStringLiteral(", "));
}

// Joins count copies of item, with %n in each replaced by the copy's number from 1:
// "amount=neq.%n", 3 and "&" give amount=neq.1&amount=neq.2&amount=neq.3. An item without %n is
// repeated unchanged.
QString repeated(const QString &item, int count, const QString &separator)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(QString(item).replace(QStringLiteral("%n"), QString::number(i)));
    return items.join(separator);
}

// Each round wraps the tree so far in one more and(...), so a depth of 1 gives
// or=(and(amount.gt.1,amount.lt.9)). The outer or adds a level of its own: nested(10) is 11 levels
// deep.
QString nested(int depth)
{
    QString tree = QStringLiteral("amount.gt.1");
    for (int i = 0; i < depth; ++i)
        tree = QStringLiteral("and(%1,amount.lt.9)").arg(tree);
    return QStringLiteral("or=(%1)").arg(tree);
}

// The owner condition stands in front of the conditions of a query, and is there even when the
// query has none. Its ? takes the first bound value.
const QString Where = QStringLiteral(" WHERE \"user_id\" = ?");

} // namespace

class QueryGrammarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test function and runs none of them if a check here
    // fails, so m_database is open wherever a case uses it. No table is created here: the accepted
    // cases rely on open() to provide transactions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_database = std::make_unique<Database>(m_dir.filePath(QStringLiteral("grammar.sqlite3")));
        QString error;
        QVERIFY2(m_database->open(&error), qPrintable(error));
    }

    // Qt Test runs queryBecomesBoundSql once for each row added here. The column names must match
    // the QFETCH names there, and each row must stream its values in the order of the columns.
    void queryBecomesBoundSql_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sql"); // what follows FROM "transactions", or "error <status> <code>"
        QTest::addColumn<QString>("values"); // the bound values after the owner's id

        // Puts the owner condition in front, so a case spells out only what its own query adds.
        const auto accepted = [](const char *name, const QString &query, const QString &conditions,
                                 const QString &values) {
            QTest::newRow(name) << query << Where + conditions << values;
        };
        // The refusal goes into the sql column as text, such as "error 400 42703". A query that is
        // wrongly accepted then fails when its SQL is compared with that text.
        const auto refused = [](const char *name, const QString &query, int status, const QString &code) {
            QTest::newRow(name) << query << QStringLiteral("error %1 %2").arg(status).arg(code) << QString();
        };

        // Comparisons, and the values as supabase-js encodes them (a space as '+').
        accepted("gte number", "amount=gte.20", " AND \"amount\" >= ?", "20");
        accepted("plus is a space", "category=eq.Morning+Coffee", " AND \"category\" = ?", "\"Morning Coffee\"");
        // Together with the case above, this fixes the order of decoding: + becomes a blank before
        // percent escapes are decoded. The other way round, a%2Bb would arrive as "a b".
        accepted("encoded plus is a plus", "category=eq.a%2Bb", " AND \"category\" = ?", "\"a+b\"");
        accepted("neq", "category=neq.x", " AND \"category\" <> ?", "\"x\"");
        accepted("two on one column", "amount=gte.20&amount=lt.50", " AND \"amount\" >= ? AND \"amount\" < ?",
                 "20, 50");
        // IS NOT treats NULL as an ordinary value, so a row without a category matches here, while
        // <> yields NULL for it and leaves it out.
        accepted("isdistinct", "category=isdistinct.x", " AND \"category\" IS NOT ?", "\"x\"");
        accepted("is null", "category=is.null", " AND \"category\" IS NULL", "");
        accepted("not is null", "category=not.is.null", " AND NOT (\"category\" IS NULL)", "");
        accepted("not gt", "amount=not.gt.5", " AND NOT (\"amount\" > ?)", "5");

        // Date-times compare as times: T or a blank, a fraction or none, or a date alone.
        accepted("time with a blank", "time=gte.2026-08-15+09:00:00", " AND \"time\" >= ?", "\"2026-08-15T09:00:00\"");
        // A date alone is bound as its midnight, so lt.2026-08-15 leaves out that whole day.
        accepted("time as a date", "time=lt.2026-08-15", " AND \"time\" < ?", "\"2026-08-15T00:00:00\"");
        // Trailing zeros of the fraction are dropped. SQLite compares texts character by
        // character, so .500 and .5 would otherwise count as different times.
        accepted("time with a fraction", "time=eq.2026-08-15T09:00:00.500", " AND \"time\" = ?",
                 "\"2026-08-15T09:00:00.5\"");

        // Lists.
        accepted("in numbers", "id=in.(1,2,3)", " AND \"id\" IN (?, ?, ?)", "1, 2, 3");
        // Decoded, the list is ("a,b","c\"d",e): quotes keep a comma inside an item, and a
        // backslash keeps a quote inside a quoted one.
        accepted("in quoted texts", "category=in.(%22a,b%22,%22c%5C%22d%22,e)", " AND \"category\" IN (?, ?, ?)",
                 "\"a,b\", \"c\"d\", \"e\"");
        // SQLite accepts an empty IN list, which matches no row.
        accepted("in nothing", "id=in.()", " AND \"id\" IN ()", "");
        accepted("not in", "id=not.in.(1,2)", " AND NOT (\"id\" IN (?, ?))", "1, 2");
        // The list of a modifier stands in braces, and the comparison is repeated for each value:
        // joined with OR for any, with AND for all.
        accepted("eq any", "amount=eq(any).{1,2}", " AND (\"amount\" = ? OR \"amount\" = ?)", "1, 2");
        accepted("like all", "description=like(all).{*a*,*b*}",
                 " AND (\"description\" GLOB ? AND \"description\" GLOB ?)", "\"*a*\", \"*b*\"");
        // A condition on all of no values holds for every row, so it becomes the constant 1 and
        // binds nothing.
        accepted("gt all of none", "amount=gt(all).{}", " AND 1", "");

        // Patterns: * is %, like is case-sensitive (GLOB), ilike is not.
        accepted("like stars", "description=like.*coffee*", " AND \"description\" GLOB ?", "\"*coffee*\"");
        // Decoded, the pattern is a%_. GLOB writes any run of characters as * and a single one as
        // ?, which gives a*?.
        accepted("like percent and underscore", "description=like.a%25_", " AND \"description\" GLOB ?", "\"a*?\"");
        // Decoded, this is 50\%*. The escaped percent stands for itself and needs no escape in
        // GLOB, where % has no special meaning.
        accepted("like escaped percent", "description=like.50%5C%25*", " AND \"description\" GLOB ?", "\"50%*\"");
        // GLOB has no escape character, so a literal [ or ? is put in brackets as a set of one. A
        // ] outside a set is an ordinary character and stays as it is.
        accepted("like glob characters literal", "description=like.[a]?", " AND \"description\" GLOB ?",
                 "\"[[]a][?]\"");
        // SQLite's LIKE has no escape character unless the ESCAPE clause names one; here it is the
        // backslash.
        accepted("ilike", "description=ilike.*Coffee*", " AND \"description\" LIKE ? ESCAPE '\\'", "\"%Coffee%\"");

        // Logic trees.
        accepted("or with nested and", "or=(amount.lt.10,and(category.eq.餐饮,amount.gt.100))",
                 " AND (\"amount\" < ? OR (\"category\" = ? AND \"amount\" > ?))", "10, \"餐饮\", 100");
        // The inner parentheses belong to the tree and the outer ones to the NOT, which thus
        // covers the whole OR.
        accepted("not or", "not.or=(category.is.null,category.eq.x)",
                 " AND NOT ((\"category\" IS NULL OR \"category\" = ?))", "\"x\"");
        accepted("and key", "and=(amount.gte.1,amount.lte.2)", " AND (\"amount\" >= ? AND \"amount\" <= ?)", "1, 2");
        // The commas inside in.(...) and inside the quotes do not split the tree, and the quoted )
        // does not close it.
        accepted("or with lists and quotes", "or=(category.in.(a,b),description.eq.%22x,y)%22)",
                 " AND (\"category\" IN (?, ?) OR \"description\" = ?)", "\"a\", \"b\", \"x,y)\"");
        // A negation can stand before a nested tree or between a column and its operator.
        accepted("or with negations", "or=(not.and(amount.gt.1,amount.lt.5),category.not.like.*x*)",
                 " AND (NOT ((\"amount\" > ? AND \"amount\" < ?)) OR NOT (\"category\" GLOB ?))", "1, 5, \"*x*\"");
        accepted("or with spaces", "or=(amount.lt.10,+amount.gt.20)", " AND (\"amount\" < ? OR \"amount\" > ?)",
                 "10, 20");
        accepted("time in a tree", "or=(time.lt.2026-08-15+09:00,time.is.null)",
                 " AND (\"time\" < ? OR \"time\" IS NULL)", "\"2026-08-15T09:00:00\"");

        // Order, limit, offset.
        accepted("order", "order=amount.desc.nullslast,%22time%22.asc",
                 " ORDER BY \"amount\" DESC NULLS LAST, \"time\" ASC NULLS LAST", "");
        // SQLite sorts NULL below every value, PostgreSQL above. The NULLS clause is therefore
        // written out: first when descending, last when ascending, as for "time" in the case
        // above.
        accepted("descending puts nulls first", "order=category.desc", " ORDER BY \"category\" DESC NULLS FIRST", "");
        // The numbers are bound like filter values, in the order of their ? marks.
        accepted("limit and offset", "limit=10&offset=20", " LIMIT ? OFFSET ?", "10, 20");

        // Hostile input never becomes SQL text: it is bound, or refused.
        accepted("SQL in a value is bound", "category=eq.';+drop+table+transactions;--", " AND \"category\" = ?",
                 "\"'; drop table transactions;--\"");
        // Outside a tree or list the whole rest of the parameter is the value, so quotes and
        // parentheses have no meaning in it.
        accepted("quotes and parentheses in a value", "description=eq.a%22)+OR+(1=1", " AND \"description\" = ?",
                 "\"a\") OR (1=1\"");
        // The whole key is taken as a column name, and no column has it: 42703 is PostgreSQL's
        // code for an undefined column.
        refused("SQL in a column name", "amount;delete=eq.1", 400, "42703");
        refused("quoted column name with SQL", "%22amount%22%22;drop%22=eq.1", 400, "42703");
        // PGRST100 is PostgREST's code for a query string that cannot be parsed. The cases below
        // use it for errors of form, and PostgreSQL's codes for well-formed queries with a wrong
        // name or value.
        refused("SQL in select", "select=id;drop+table+accounts", 400, "PGRST100");
        refused("SQL in order", "order=amount;drop+table+accounts", 400, "PGRST100");
        refused("SQL in a number", "amount=eq.1;drop+table+transactions", 400, "22P02");
        refused("unclosed list", "id=in.(1,2", 400, "PGRST100");
        refused("text after a list", "id=in.(1,2)3", 400, "PGRST100");
        refused("unclosed tree", "or=(amount.lt.10", 400, "PGRST100");
        refused("tree without parentheses", "or=amount.lt.10", 400, "PGRST100");
        refused("text after a tree", "or=(amount.lt.10))", 400, "PGRST100");
        refused("tree item without operator", "or=(amount,category.eq.x)", 400, "PGRST100");
        refused("unknown column in a tree", "or=(secret.eq.1,amount.eq.2)", 400, "42703");
        refused("unknown operator", "amount=regex.x", 400, "PGRST100");
        refused("operator not served", "description=match.^a", 400, "PGRST100");
        refused("unknown modifier", "amount=eq(some).{1}", 400, "PGRST100");
        refused("missing operator", "amount=5", 400, "PGRST100");
        refused("empty number", "amount=eq.", 400, "22P02");
        // There is no pattern match on numbers. PostgreSQL calls that an undefined function, which
        // PostgREST answers with 404, the only status here other than 400.
        refused("like on a number", "amount=like.1*", 404, "42883");
        refused("is true on a number", "amount=is.true", 400, "42804");
        refused("is something else", "category=is.maybe", 400, "PGRST100");
        // The final backslash has no character left to escape.
        refused("pattern ending in an escape", "description=like.abc%5C", 400, "22025");
        refused("NUL in a value", "category=eq.a%00b", 400, "22021");
        // The text has the form of a date, but February has no 30th day.
        refused("bad date-time", "time=gte.2026-02-30", 400, "22007");
        refused("JSON path", "category->>x=eq.1", 400, "PGRST100");
        refused("other table's column", "accounts.name=eq.x", 400, "PGRST100");
        refused("unknown column", "colour=eq.red", 400, "42703");
        refused("bad order direction", "order=amount.sideways", 400, "PGRST100");
        // SQLite reads a negative LIMIT as no limit at all, so passing it on would return every
        // row.
        refused("negative limit", "limit=-1", 400, "PGRST100");

        // Limits: refused with 400 before SQLite sees them.
        accepted("100 filters", repeated("amount=neq.%n", 100, "&"), repeated(" AND \"amount\" <> ?", 100, ""),
                 repeated("%n", 100, ", "));
        // With the case above this marks the exact edge: 100 filters pass, 101 do not.
        refused("101 filters", repeated("amount=neq.%n", 101, "&"), 400, "54001");
        refused("1,500 filters", repeated("amount=neq.%n", 1500, "&"), 400, "54001");
        // The conditions inside a tree are counted one by one, so putting them under a single key
        // does not get them past the limit.
        refused("101 conditions in a tree", "or=(" + repeated("amount.eq.%n", 101, ",") + ")", 400, "54001");
        // The list is a single filter, so it is the number of its values that is refused here.
        refused("1,001 list values", "id=in.(" + repeated("%n", 1001, ",") + ")", 400, "54001");
        refused("nesting 11 deep", nested(10), 400, "54001");
        refused("2,500 order terms", "order=" + repeated("amount.desc", 2500, ","), 400, "54001");
        refused("101 select items", "select=" + repeated("id", 101, ","), 400, "54001");
    }

    void queryBecomesBoundSql()
    {
        QFETCH(QString, query);
        QFETCH(QString, sql);
        QFETCH(QString, values);

        // The pointer from find() is used unchecked: the test needs transactions to be in the
        // catalog.
        const TableSpec &table = *TableCatalog::find(QStringLiteral("transactions"));
        try {
            // parse() takes the query as it stands in a URL, still percent-encoded.
            const TableQuery parsed = TableQuery::parse(table, query.toUtf8());
            const SqlStatement statement = TableSql::select(table, QStringLiteral("owner"), parsed);
            // The column list comes from allColumns(), so a new column does not change the cases.
            // The prefix is checked before it is cut off, as mid() would cut any text of that
            // length.
            const QString prefix =
                QStringLiteral("SELECT ") + TableSql::allColumns(table) + QStringLiteral(" FROM \"transactions\"");
            QVERIFY(statement.sql.startsWith(prefix));
            QCOMPARE(statement.sql.mid(prefix.size()), sql);
            // value(0) gives an empty QVariant for an empty list, so a missing owner fails the
            // comparison instead of stopping the program.
            QCOMPARE(statement.values.value(0).toString(), QStringLiteral("owner"));
            QCOMPARE(describe(statement.values), values);
            m_database->query(statement.sql, statement.values); // valid SQLite, or SqlFailure
        } catch (const RestError &error) {
            // A query that should have been accepted also ends here when it is refused, and fails
            // because its expected SQL is no error text.
            QCOMPARE(QStringLiteral("error %1 %2").arg(error.status()).arg(error.code()), sql);
            QVERIFY(!error.message().isEmpty());
        }
    }

    void selectNamesTheReplyKeys_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("keys"); // reply key=column, in order
        QTest::newRow("renamed column") << "id,amount,cat:category"
                                        << QStringList{"id=id", "amount=amount", "cat=category"};
        // Quotes allow a blank in a reply key, and may also stand around a column name.
        QTest::newRow("quoted names") << "%22a b%22:amount,%22time%22" << QStringList{"a b=amount", "time=time"};
        QTest::newRow("spaces as supabase-js leaves none") << "id,+amount" << QStringList{"id=id", "amount=amount"};
        // The star expands to the eleven columns in table order, and the rename adds id a second
        // time under x. A column added to the table must be added here too.
        QTest::newRow("star and a rename")
            << "*,x:id"
            << QStringList{"id=id",         "user_id=user_id",   "from_account=from_account", "to_account=to_account",
                           "amount=amount", "type=type",         "category=category",         "description=description",
                           "time=time",     "batch_id=batch_id", "order_id=order_id",         "x=id"};
    }
    void selectNamesTheReplyKeys()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, keys);
        const TableQuery parsed =
            TableQuery::parse(*TableCatalog::find(QStringLiteral("transactions")), "select=" + select.toUtf8());
        QStringList got;
        for (const SelectedColumn &column : parsed.selected)
            got.append(column.key + QLatin1Char('=') + column.column->name);
        QCOMPARE(got, keys);
    }

    // PGRST100 is for forms that are not supported, 42703 for a well-formed item that names no
    // column.
    void selectRefusesWhatItDoesNotServe_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("code");
        QTest::newRow("embedded table") << "id,accounts(name)"
                                        << "PGRST100";
        QTest::newRow("spread") << "id,...accounts(name)"
                                << "PGRST100";
        QTest::newRow("aggregate") << "amount.sum()"
                                   << "PGRST100";
        QTest::newRow("cast") << "amount::text"
                              << "PGRST100";
        QTest::newRow("renamed cast") << "a:amount::text"
                                      << "PGRST100";
        QTest::newRow("JSON path") << "category->>x"
                                   << "PGRST100";
        QTest::newRow("alias of nothing") << "a:"
                                          << "PGRST100";
        QTest::newRow("unknown column renamed") << "a:secret"
                                                << "42703";
    }
    void selectRefusesWhatItDoesNotServe()
    {
        QFETCH(QString, select);
        QFETCH(QString, code);
        try {
            TableQuery::parse(*TableCatalog::find(QStringLiteral("transactions")), "select=" + select.toUtf8());
            // Reached only if parse() throws nothing; without it, an accepted select would pass
            // unnoticed.
            QFAIL("accepted");
        } catch (const RestError &error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.status(), 400);
        }
    }

private:
    // Declared before m_database and so destroyed after it: the database is gone before the
    // directory with its file is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
};

QTEST_GUILESS_MAIN(QueryGrammarTest)
#include "tst_query_grammar.moc"
