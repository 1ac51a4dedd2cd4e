/*
 * Splits a search line at white space and reads each piece into one term. termOf() offers the
 * piece to one reader after another; a reader that returns nothing passes it on, and a piece that
 * none takes becomes a word, so parsing cannot fail. Dates and amounts are brought to inclusive
 * bounds here, in days and whole cents, so that a search only has to compare numbers.
 */
#include "features/transaction/search/transaction_query.h"

#include "core/format/money_text.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

using Term = TransactionQuery::Term;

// Both ends are included, for a year in a date and for a year standing alone. A number outside
// them is no year: "1899" becomes an amount of 189900 cents.
constexpr int firstYear = 1900;
constexpr int lastYear = 2100;

// An amount in yuan, optionally after a yen sign: "35", "35.5", "¥35.50".
std::optional<qint64> centsIn(QStringView text)
{
    static const QRegularExpression amount(QStringLiteral(R"(^[¥￥]?([0-9]+(?:\.[0-9]+)?)$)"));
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return centsOf(match.capturedView(1).toDouble());
}

// The days a date bound spans: "2024" the year, "2024-03" the month, "2024-03-15" the day
// ("/" may stand for "-"). Nothing for another text or a month or day that does not exist.
std::optional<std::pair<QDate, QDate>> daysOf(QStringView text)
{
    static const QRegularExpression bound(QStringLiteral(R"(^([0-9]{4})(?:[-/]([0-9]{1,2})(?:[-/]([0-9]{1,2}))?)?$)"));
    const QRegularExpressionMatch match = bound.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.capturedView(1).toInt();
    if (year < firstYear || year > lastYear)
        return std::nullopt;
    if (!match.hasCaptured(2))
        return std::pair(QDate(year, 1, 1), QDate(year, 12, 31));
    const int month = match.capturedView(2).toInt();
    // The month branch below returns its days without checking them, so a month 13 has to be
    // stopped here.
    if (month < 1 || month > 12)
        return std::nullopt;
    if (!match.hasCaptured(3)) {
        const QDate first(year, month, 1);
        // The day before the first of the next month: "2024-02" gives 2024-03-01 less one day,
        // 2024-02-29.
        return std::pair(first, first.addMonths(1).addDays(-1));
    }
    const QDate day(year, month, match.capturedView(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return std::pair(day, day);
}

std::optional<Term> dateTerm(QStringView piece)
{
    const qsizetype dots = piece.indexOf(QLatin1String(".."));
    std::optional<std::pair<QDate, QDate>> from;
    std::optional<std::pair<QDate, QDate>> to;
    if (dots < 0) {
        from = to = daysOf(piece);
        // A year alone is YearOrAmount, read by the caller.
        if (from && !piece.contains(u'-') && !piece.contains(u'/'))
            return std::nullopt;
    } else {
        from = daysOf(piece.first(dots));
        to = daysOf(piece.sliced(dots + 2));
    }
    // The outer days are compared, so bounds of different precision may overlap:
    // "2024-03-15..2024-03" runs from the 15th to the 31st. An open end such as "2024-03.." leaves
    // an empty bound, which daysOf() turns down.
    if (!from || !to || from->first > to->second)
        return std::nullopt;
    return Term{.kind = Term::Kind::Date, .from = from->first, .to = to->second};
}

// Takes bare digits only: "2024" gives 202400 cents and the days 2024-01-01 to 2024-12-31, while
// "¥2024" falls through to amountTerm() and is just an amount.
std::optional<Term> yearOrAmountTerm(QStringView piece)
{
    static const QRegularExpression year(QStringLiteral(R"(^[0-9]{4}$)"));
    if (!year.match(piece).hasMatch())
        return std::nullopt;
    const int value = piece.toInt();
    if (value < firstYear || value > lastYear)
        return std::nullopt;
    const qint64 cents = qint64(value) * 100;
    return Term{.kind = Term::Kind::YearOrAmount,
                .minCents = cents,
                .maxCents = cents,
                .from = QDate(value, 1, 1),
                .to = QDate(value, 12, 31)};
}

std::optional<Term> amountTerm(QStringView piece)
{
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const auto amount = [](qint64 min, qint64 max) {
        return Term{.kind = Term::Kind::Amount, .minCents = min, .maxCents = max};
    };
    if (const std::optional<qint64> cents = centsIn(piece))
        return amount(*cents, *cents);

    static const QRegularExpression comparison(QStringLiteral(R"(^([<>＜＞])(=?)(.+)$)"));
    if (const QRegularExpressionMatch match = comparison.match(piece); match.hasMatch()) {
        const std::optional<qint64> cents = centsIn(match.capturedView(3));
        if (!cents)
            return std::nullopt;
        const QStringView sign = match.capturedView(1);
        const bool orEqual = !match.capturedView(2).isEmpty();
        // The bounds are inclusive, so a strict comparison moves by one cent: ">500" starts at
        // 50001 and "<20" ends at 1999, while ">=500" starts at 50000.
        if (sign == QLatin1String(">") || sign == QStringLiteral("＞"))
            return amount(orEqual ? *cents : *cents + 1, most);
        return amount(least, orEqual ? *cents : *cents - 1);
    }

    // Searching from the second character keeps a leading minus from being taken for the dash of a
    // range. "100-200" splits at index 3 into 10000 and 20000 cents.
    const qsizetype dash = piece.indexOf(u'-', 1);
    if (dash < 0)
        return std::nullopt;
    const std::optional<qint64> low = centsIn(piece.first(dash));
    const std::optional<qint64> high = centsIn(piece.sliced(dash + 1));
    if (!low || !high || *low > *high)
        return std::nullopt;
    return amount(*low, *high);
}

std::optional<Term> markedTerm(QStringView piece)
{
    if (piece.size() < 2)
        return std::nullopt;
    if (piece.front() == u'#')
        return Term{.kind = Term::Kind::Tag, .text = piece.sliced(1).toString().toLower()};
    if (piece.front() == u'@')
        return Term{.kind = Term::Kind::Account, .text = piece.sliced(1).toString().toLower()};
    return std::nullopt;
}

// yearOrAmountTerm() has to come before amountTerm(), which would also accept "2024" and lose the
// year.
Term termOf(QStringView piece)
{
    if (std::optional<Term> term = markedTerm(piece))
        return *term;
    if (std::optional<Term> term = dateTerm(piece))
        return *term;
    if (std::optional<Term> term = yearOrAmountTerm(piece))
        return *term;
    if (std::optional<Term> term = amountTerm(piece))
        return *term;
    return Term{.kind = Term::Kind::Word, .text = piece.toString().toLower()};
}

} // namespace

TransactionQuery TransactionQuery::parse(QStringView line)
{
    TransactionQuery query;
    qsizetype start = -1;
    // Runs one step past the end, which counts as a blank, so that a piece reaching the end of the
    // line is closed too; the size test comes first and keeps line[i] in range. A start of -1
    // means no piece is open, so a run of blanks yields no empty piece.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool blank = i == line.size() || line[i].isSpace();
        if (blank && start >= 0) {
            query.m_terms.append(termOf(line.sliced(start, i - start)));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return query;
}
