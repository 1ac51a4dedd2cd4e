/*
 * Answers a parsed query with the positions of the matching transactions. build() lays the
 * transactions out as parallel arrays: one long lower-cased text and one run of pinyin syllables,
 * in which each transaction owns a range, beside arrays of cents, days and account slots. search()
 * prepares every term once, then tests each position against the terms until one fails. Account
 * names are kept apart from the transactions, so setAccountNames() can replace them without a new
 * build.
 */
#include "features/transaction/search/transaction_search_index.h"

#include "core/async/on_worker.h"
#include "core/format/money_text.h"
#include "core/text/pinyin_pattern.h"

#include <algorithm>
#include <functional>

using Kind = TransactionQuery::Term::Kind;

// A query term with the work that is the same for every transaction done beforehand, such as the
// pinyin pattern and the dates as day numbers.
struct TransactionSearchIndex::PreparedTerm
{
    Kind kind = Kind::Word;
    QString text;
    PinyinPattern pinyin;
    std::vector<char> accountHits; // Word, Account: whether each of m_accounts matches
    qint64 minCents = 0;
    qint64 maxCents = 0;
    qint64 fromDay = 0;
    qint64 toDay = 0;
};

namespace {

// Cheap terms first, so that most transactions are turned down before a text is searched.
int costOf(Kind kind)
{
    switch (kind) {
    case Kind::Amount:
    case Kind::Date:
    case Kind::YearOrAmount:
        return 0;
    case Kind::Account:
        return 1;
    case Kind::Tag:
        return 2;
    case Kind::Word:
        return 3;
    }
    return 3;
}

} // namespace

TransactionSearchIndex TransactionSearchIndex::build(const QList<TransactionModel> &transactions,
                                                     const QHash<qint64, QString> &accountNames,
                                                     const QList<QStringList> &tags)
{
    TransactionSearchIndex index;
    const auto count = std::size_t(transactions.size());
    index.m_textStart.reserve(count + 1);
    index.m_tagTextStart.reserve(count);
    index.m_syllableStart.reserve(count + 1);
    index.m_tagSyllableStart.reserve(count);
    index.m_cents.reserve(count);
    index.m_julianDays.reserve(count);
    index.m_fromAccount.reserve(count);
    index.m_toAccount.reserve(count);
    QHash<qint64, qint32> slots;
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        const TransactionModel &transaction = transactions.at(i);
        index.appendField(transaction.description().value_or(QString()));
        index.appendField(transaction.category().value_or(QString()));
        // Tags are appended last, so that they form the tail of the transaction's range: a Tag
        // term searches from here, a Word term from the start of the range.
        index.m_tagTextStart.push_back(index.m_text.size());
        index.m_tagSyllableStart.push_back(qsizetype(index.m_syllables.size()));
        // The tag list may be empty or shorter than the transactions; those beyond its end have no
        // tags.
        if (i < tags.size()) {
            for (const QString &tag : tags.at(i))
                index.appendField(tag);
        }
        // Entry i + 1 is both the end of transaction i and the start of the next. appendField()
        // takes the last entry as the start of the transaction being filled, so this may be pushed
        // only after all its fields.
        index.m_textStart.push_back(index.m_text.size());
        index.m_syllableStart.push_back(qsizetype(index.m_syllables.size()));
        index.m_cents.push_back(centsOf(transaction.amount()));
        index.m_julianDays.push_back(transaction.time().localDate().toJulianDay());
        index.m_fromAccount.push_back(index.accountSlot(transaction.fromAccount(), slots));
        index.m_toAccount.push_back(index.accountSlot(transaction.toAccount(), slots));
    }
    index.m_text.squeeze();
    // Has to follow the loop, in which accountSlot() creates the accounts that are named here.
    index.setAccountNames(accountNames);
    return index;
}

// Takes its arguments by value, because the coroutine is suspended while the worker runs and
// references could outlive what they refer to.
QCoro::Task<TransactionSearchIndex> TransactionSearchIndex::buildOnWorker(QList<TransactionModel> transactions,
                                                                          QHash<qint64, QString> accountNames,
                                                                          QList<QStringList> tags)
{
    const std::function<TransactionSearchIndex()> work = [transactions, accountNames, tags] {
        return build(transactions, accountNames, tags);
    };
    co_return co_await onWorker(work);
}

// Numbers the account ids by first appearance, the number being the position in m_accounts: ids 7,
// 9, 7 get slots 0, 1, 0. No account gives -1, which matches() tests for before it uses a slot.
qint32 TransactionSearchIndex::accountSlot(std::optional<qint64> id, QHash<qint64, qint32> &slots)
{
    if (!id)
        return -1;
    const auto found = slots.constFind(*id);
    if (found != slots.cend())
        return *found;
    const auto slot = qint32(m_accounts.size());
    m_accounts.append(Account{.id = *id});
    slots.insert(*id, slot);
    return slot;
}

void TransactionSearchIndex::setAccountNames(const QHash<qint64, QString> &accountNames)
{
    for (Account &account : m_accounts) {
        // An id that the hash lacks gets an empty name. The slots do not move, so those stored for
        // the transactions stay valid.
        const QString name = accountNames.value(account.id);
        account.name = name.toLower();
        account.syllables = Pinyin::syllableIdsOf(name);
    }
}

void TransactionSearchIndex::appendField(QStringView text)
{
    // The line break keeps a match from running across two fields, as a parsed term holds no white
    // space: the note "Lunch" and the category "Food" become two lines, and "hf" does not match
    // them.
    if (m_text.size() > m_textStart.back())
        m_text += u'\n';
    m_text += text.toString().toLower();

    // A run of characters without a reading, and the border between two fields, is one
    // noSyllable, and only between two syllables of this transaction.
    const qsizetype ownStart = m_syllableStart.back();
    bool broken = true;
    const QList<Pinyin::SyllableId> ids = Pinyin::syllableIdsOf(text);
    for (const Pinyin::SyllableId id : ids) {
        if (id == Pinyin::noSyllable) {
            broken = true;
            continue;
        }
        // The separator is added only when another syllable follows, so a range never ends in one:
        // the ids a, b, none, none, c are stored as a, b, none, c.
        if (broken && qsizetype(m_syllables.size()) > ownStart && m_syllables.back() != Pinyin::noSyllable)
            m_syllables.push_back(Pinyin::noSyllable);
        m_syllables.push_back(id);
        broken = false;
    }
}

TransactionSearchIndex::PreparedTerm TransactionSearchIndex::prepare(const TransactionQuery::Term &term) const
{
    PreparedTerm prepared{.kind = term.kind,
                          .text = term.text,
                          .minCents = term.minCents,
                          .maxCents = term.maxCents,
                          .fromDay = term.from.toJulianDay(),
                          .toDay = term.to.toJulianDay()};
    if (term.kind == Kind::Word || term.kind == Kind::Tag || term.kind == Kind::Account)
        prepared.pinyin = PinyinPattern(term.text);
    if (term.kind == Kind::Word || term.kind == Kind::Account) {
        prepared.accountHits.reserve(std::size_t(m_accounts.size()));
        // Each name is matched once per search, in slot order; matches() then only looks the slot
        // up, however many transactions share the account.
        for (const Account &account : m_accounts) {
            prepared.accountHits.push_back(account.name.contains(term.text) ||
                                           prepared.pinyin.matches(account.syllables));
        }
    }
    return prepared;
}

bool TransactionSearchIndex::matches(qsizetype position, const PreparedTerm &term) const
{
    const auto at = std::size_t(position);
    const auto accountHit = [&]() {
        const qint32 from = m_fromAccount[at];
        const qint32 to = m_toAccount[at];
        return (from >= 0 && term.accountHits[std::size_t(from)]) || (to >= 0 && term.accountHits[std::size_t(to)]);
    };
    const auto textHit = [&](qsizetype textFrom, qsizetype syllablesFrom) {
        const qsizetype textEnd = m_textStart[at + 1];
        if (QStringView(m_text).sliced(textFrom, textEnd - textFrom).contains(term.text))
            return true;
        const qsizetype syllablesEnd = m_syllableStart[at + 1];
        return syllablesEnd > syllablesFrom &&
            term.pinyin.matches(m_syllables.data() + syllablesFrom, syllablesEnd - syllablesFrom);
    };
    switch (term.kind) {
    case Kind::Amount:
        return m_cents[at] >= term.minCents && m_cents[at] <= term.maxCents;
    case Kind::Date:
        return m_julianDays[at] >= term.fromDay && m_julianDays[at] <= term.toDay;
    case Kind::YearOrAmount:
        // Both cent bounds are equal for this kind, so one comparison is enough: "2024" finds the
        // days of 2024 and the amount of 202400 cents.
        return (m_julianDays[at] >= term.fromDay && m_julianDays[at] <= term.toDay) || m_cents[at] == term.minCents;
    case Kind::Account:
        return accountHit();
    case Kind::Tag:
        return textHit(m_tagTextStart[at], m_tagSyllableStart[at]);
    case Kind::Word:
        return accountHit() || textHit(m_textStart[at], m_syllableStart[at]);
    }
    return false;
}

QList<qsizetype> TransactionSearchIndex::search(const TransactionQuery &query) const
{
    std::vector<PreparedTerm> terms;
    terms.reserve(std::size_t(query.terms().size()));
    for (const TransactionQuery::Term &term : query.terms())
        terms.push_back(prepare(term));
    // The order cannot change the result, since all terms must hold; it only decides how soon a
    // transaction is turned down.
    std::stable_sort(terms.begin(), terms.end(),
                     [](const PreparedTerm &a, const PreparedTerm &b) { return costOf(a.kind) < costOf(b.kind); });

    QList<qsizetype> found;
    for (qsizetype position = 0; position < size(); ++position) {
        // With no terms this is true at each position, so an empty query finds the whole list, in
        // list order.
        const bool all = std::all_of(terms.cbegin(), terms.cend(),
                                     [&](const PreparedTerm &term) { return matches(position, term); });
        if (all)
            found.append(position);
    }
    return found;
}
