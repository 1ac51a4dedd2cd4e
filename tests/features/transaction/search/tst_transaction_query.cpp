/*
 * Checks how TransactionQuery::parse splits a search line into terms and which kind each one
 * becomes. Each table row pairs a line with the expected terms written as text; the test parses
 * the line, turns every term into such text with described() and compares the two lists in order.
 * Amounts are counted in whole cents and date ranges include both end days. Text that fits no
 * other form is expected to come back as a word.
 */
#include "features/transaction/search/transaction_query.h"

#include <QtTest>

#include <limits>

namespace {

using Term = TransactionQuery::Term;

// A term as one line of text, so that a table states the expected terms plainly.
QString described(const Term &term)
{
    // The smallest and largest qint64 stand for a range that is open at that end, so ">500" reads
    // "cents 50001..inf".
    const auto cents = [](qint64 value) {
        if (value == std::numeric_limits<qint64>::min())
            return QStringLiteral("-inf");
        if (value == std::numeric_limits<qint64>::max())
            return QStringLiteral("inf");
        return QString::number(value);
    };
    const auto days = [&] { return term.from.toString(Qt::ISODate) + ".." + term.to.toString(Qt::ISODate); };
    // There is no default case, so a compiler that checks enum switches can warn when a new kind
    // is added and not described here.
    switch (term.kind) {
    case Term::Kind::Word:
        return "word " + term.text;
    case Term::Kind::Tag:
        return "tag " + term.text;
    case Term::Kind::Account:
        return "account " + term.text;
    case Term::Kind::Amount:
        return "cents " + cents(term.minCents) + ".." + cents(term.maxCents);
    case Term::Kind::Date:
        return "days " + days();
    // Holds two readings at once, the days of the year and one amount. "2024" gives the days of
    // that year or 202400 cents.
    case Term::Kind::YearOrAmount:
        return "days " + days() + " or cents " + cents(term.minCents);
    }
    // Reached only when the kind has a value outside the cases above.
    return QString();
}

} // namespace

class TestTransactionQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTerms_data();
    void readsTerms();
};

void TestTransactionQuery::readsTerms_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("terms");

    QTest::newRow("empty") << "" << QStringList();
    // The ideographic space U+3000, typed with Chinese input methods, divides terms just as a
    // blank or a tab does.
    QTest::newRow("blanks only") << " \t\u3000 " << QStringList();
    QTest::newRow("words lower-cased") << "Coffee 咖啡" << QStringList{"word coffee", "word 咖啡"};
    QTest::newRow("full-width blank divides") << "午饭\u3000zfb" << QStringList{"word 午饭", "word zfb"};
    QTest::newRow("pinyin word is a word") << "ZFB" << QStringList{"word zfb"};

    QTest::newRow("exact amount") << "35.5" << QStringList{"cents 3550..3550"};
    QTest::newRow("whole amount") << "35" << QStringList{"cents 3500..3500"};
    QTest::newRow("yen sign") << "¥12.30" << QStringList{"cents 1230..1230"};
    QTest::newRow("full-width yen sign") << "￥8" << QStringList{"cents 800..800"};
    // 0.125 is 12.5 cents, and the half is rounded up to 13.
    QTest::newRow("amount rounded to the cent") << "0.125" << QStringList{"cents 13..13"};
    // Both ends belong to the range, so a range of one amount, as in "50-50" below, is valid.
    QTest::newRow("range") << "100-200" << QStringList{"cents 10000..20000"};
    QTest::newRow("range with decimals") << "9.9-10.5" << QStringList{"cents 990..1050"};
    QTest::newRow("range of one amount") << "50-50" << QStringList{"cents 5000..5000"};
    // A strict comparison becomes an inclusive bound by moving one cent: 500 is 50000 cents, so
    // the range starts at 50001. With ">=" it starts at 50000 itself.
    QTest::newRow("more than") << ">500" << QStringList{"cents 50001..inf"};
    QTest::newRow("at least") << ">=500" << QStringList{"cents 50000..inf"};
    // The same step downwards: 20 is 2000 cents, and the highest amount below it is 1999.
    QTest::newRow("less than") << "<20" << QStringList{"cents -inf..1999"};
    QTest::newRow("at most") << "<=20.5" << QStringList{"cents -inf..2050"};
    QTest::newRow("full-width more than") << "＞99.99" << QStringList{"cents 10000..inf"};

    QTest::newRow("year alone is a year or an amount")
        << "2024" << QStringList{"days 2024-01-01..2024-12-31 or cents 202400"};
    // The years run from 1900 to 2100, both included. 1899 below lies outside and is only an
    // amount.
    QTest::newRow("first year") << "1900" << QStringList{"days 1900-01-01..1900-12-31 or cents 190000"};
    QTest::newRow("last year") << "2100" << QStringList{"days 2100-01-01..2100-12-31 or cents 210000"};
    QTest::newRow("four digits outside the years") << "1899" << QStringList{"cents 189900..189900"};
    // The decimal point rules out the year, which gives the user a way to ask for the amount
    // alone.
    QTest::newRow("year with decimals is an amount") << "2024.00" << QStringList{"cents 202400..202400"};
    // The last day follows the calendar: the 29th in the leap year 2024, the 28th in 2023 below.
    QTest::newRow("month") << "2024-02" << QStringList{"days 2024-02-01..2024-02-29"};
    QTest::newRow("month of one digit") << "2023-2" << QStringList{"days 2023-02-01..2023-02-28"};
    QTest::newRow("day") << "2024-03-15" << QStringList{"days 2024-03-15..2024-03-15"};
    QTest::newRow("day with slashes") << "2024/3/5" << QStringList{"days 2024-03-05..2024-03-05"};
    // The left bound counts from the first day of its month and the right one to the last day of
    // its month.
    QTest::newRow("months range") << "2024-03..2024-05" << QStringList{"days 2024-03-01..2024-05-31"};
    QTest::newRow("years range") << "2023..2024" << QStringList{"days 2023-01-01..2024-12-31"};
    // Each bound keeps its own precision: a day on the left is that day, a month on the right runs
    // to its end, 30 April.
    QTest::newRow("mixed bounds") << "2024-03-15..2024-04" << QStringList{"days 2024-03-15..2024-04-30"};
    QTest::newRow("range within one month") << "2024-03..2024-03" << QStringList{"days 2024-03-01..2024-03-31"};

    QTest::newRow("tag") << "#出差" << QStringList{"tag 出差"};
    QTest::newRow("tag lower-cased") << "#Trip" << QStringList{"tag trip"};
    QTest::newRow("account") << "@支付宝" << QStringList{"account 支付宝"};
    QTest::newRow("account by pinyin") << "@ZFB" << QStringList{"account zfb"};
    // The mark decides first, so digits after it are not tried as a year or an amount.
    QTest::newRow("marked number stays text") << "#2024" << QStringList{"tag 2024"};

    QTest::newRow("all kinds together") << "  cy >30 @zfb\t2024-03 #出差 "
                                        << QStringList{"word cy", "cents 3001..inf", "account zfb",
                                                       "days 2024-03-01..2024-03-31", "tag 出差"};

    // What cannot be read is a word, never an error.
    QTest::newRow("lone hash") << "#" << QStringList{"word #"};
    QTest::newRow("lone at") << "@" << QStringList{"word @"};
    // The bounds are not swapped. The whole text becomes one word, and so does a reversed date
    // range.
    QTest::newRow("reversed amount range") << "200-100" << QStringList{"word 200-100"};
    QTest::newRow("reversed date range") << "2024-05..2024-03" << QStringList{"word 2024-05..2024-03"};
    // Four digits, a hyphen and two digits look like a month, but 13 is none. The text does not
    // fall back to an amount range from 2024 to 13 either, as that would be reversed.
    QTest::newRow("month that does not exist") << "2024-13" << QStringList{"word 2024-13"};
    QTest::newRow("day that does not exist") << "2023-02-29" << QStringList{"word 2023-02-29"};
    QTest::newRow("open date range") << "2024-03.." << QStringList{"word 2024-03.."};
    QTest::newRow("negative number") << "-5" << QStringList{"word -5"};
    QTest::newRow("comparison without amount") << ">" << QStringList{"word >"};
    QTest::newRow("comparison of text") << ">abc" << QStringList{"word >abc"};
    QTest::newRow("two decimal points") << "1.2.3" << QStringList{"word 1.2.3"};
    QTest::newRow("trailing point") << "35." << QStringList{"word 35."};
    // The full-width yen and greater-than signs above are understood, but full-width digits are
    // not read as a number.
    QTest::newRow("full-width digits") << "３５" << QStringList{"word ３５"};
    QTest::newRow("hyphenated word") << "Wi-Fi" << QStringList{"word wi-fi"};
}

void TestTransactionQuery::readsTerms()
{
    QFETCH(QString, line);
    QFETCH(QStringList, terms);

    const TransactionQuery query = TransactionQuery::parse(line);
    QStringList read;
    for (const Term &term : query.terms())
        read.append(described(term));
    QCOMPARE(read, terms);
    // isEmpty() must agree with the list: true for an empty line or one of blanks only, false once
    // there is a term, even a mere word.
    QCOMPARE(query.isEmpty(), terms.isEmpty());
}

// Makes no application object, so nothing under test here may rely on an event loop.
QTEST_APPLESS_MAIN(TestTransactionQuery)
#include "tst_transaction_query.moc"
