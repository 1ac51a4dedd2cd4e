#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// One line of the transaction list's search field, read into terms that must all hold.
//
// The line is split at blanks (also the full-width U+3000). Each piece is read as the first of
// these that fits; anything else, and whatever of these cannot be read, is a word, so no line
// is ever an error:
//
//   #餐饮            Tag       a tag containing the rest (case-insensitive; also by pinyin)
//   @支付宝 @zfb     Account   the paying or receiving account's name containing the rest
//                             (case-insensitive; also by pinyin)
//   2024-03..2024-05 Date      a day from the first day of the left bound to the last day of
//                             the right one; each bound is a year, a month or a day, so
//                             "2024..2025" spans two whole years
//   2024-03-15       Date      that day
//   2024-03          Date      that month
//   2024             YearOrAmount: a whole number from 1900 to 2100 alone is the year, or an
//                             amount of exactly that many yuan; the transaction matches when
//                             either holds. A year is what such a number usually means, and a
//                             bill of exactly 2024.00 is rare enough that finding it too costs
//                             little, while leaving it out would hide it from one who meant it.
//   35.5 ¥35.5       Amount    exactly that amount, compared by the cent (centsOf)
//   100-200          Amount    from 100 to 200 inclusive
//   >500 >=500       Amount    more than 500 (at least 500)
//   <20 <=20         Amount    less than 20 (at most 20)
//   anything else    Word      in the note, the category, either account's name or a tag
//                             (case-insensitive substring); a word of Latin letters also
//                             matches Chinese text by pinyin (PinyinPattern)
//
// A range whose bounds are the wrong way round ("200-100", "2024-05..2024-03"), a month or day
// that does not exist ("2024-13", "2024-02-30") and a lone "#" or "@" are words. Amounts are
// those of the records, which are never negative: "-5" is a word.
class TransactionQuery
{
public:
    struct Term
    {
        enum class Kind
        {
            Word,
            Tag,
            Account,
            Amount,
            Date,
            YearOrAmount,
        };

        Kind kind = Kind::Word;
        QString text; // Word, Tag, Account: lower-cased
        qint64 minCents = 0; // Amount: inclusive bounds; YearOrAmount: the amount
        qint64 maxCents = 0;
        QDate from; // Date: inclusive bounds; YearOrAmount: the year's first and last day
        QDate to;

        friend bool operator==(const Term &, const Term &) = default;
    };

    static TransactionQuery parse(QStringView line);

    const QList<Term> &terms() const { return m_terms; }
    // A blank line: every transaction matches.
    bool isEmpty() const { return m_terms.isEmpty(); }

private:
    QList<Term> m_terms;
};
