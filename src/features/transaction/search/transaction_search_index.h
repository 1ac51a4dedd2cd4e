#pragma once

#include "core/text/pinyin.h"
#include "features/transaction/models/transaction_model.h"
#include "features/transaction/search/transaction_query.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the transaction list's search looks through, computed once per list so that a query over
// 100,000 transactions answers within a frame: each transaction's note, category and tags
// lower-cased into one text, the pinyin syllables of their Chinese characters, its amount in
// cents and its local day, and the names of the accounts it names.
//
// An index is a value: build() reads nothing but its arguments, so it runs on a worker thread
// (buildOnWorker()), and a rebuilt index replaces the old one when the list changes. The
// accounts' names are looked up by id once per account; setAccountNames() takes new ones (an
// account renamed) without reading the transactions again.
class TransactionSearchIndex
{
public:
    TransactionSearchIndex() = default;

    // `tags` holds each transaction's tags at the same position; it may be shorter (an empty
    // list: transactions have no tags yet). An account whose id `accountNames` lacks has no name.
    static TransactionSearchIndex build(const QList<TransactionModel> &transactions,
                                        const QHash<qint64, QString> &accountNames,
                                        const QList<QStringList> &tags = {});
    static QCoro::Task<TransactionSearchIndex> buildOnWorker(QList<TransactionModel> transactions,
                                                             QHash<qint64, QString> accountNames,
                                                             QList<QStringList> tags = {});

    void setAccountNames(const QHash<qint64, QString> &accountNames);

    qsizetype size() const { return qsizetype(m_cents.size()); }

    // The positions, ascending, of the transactions of the list built from that match every term
    // of `query` (TransactionQuery describes them); an empty query matches all.
    QList<qsizetype> search(const TransactionQuery &query) const;

private:
    struct Account
    {
        qint64 id = 0;
        QString name; // lower-cased
        QList<Pinyin::SyllableId> syllables;
    };
    struct PreparedTerm;

    qint32 accountSlot(std::optional<qint64> id, QHash<qint64, qint32> &slots);
    void appendField(QStringView text);
    PreparedTerm prepare(const TransactionQuery::Term &term) const;
    bool matches(qsizetype position, const PreparedTerm &term) const;

    // Transaction i's text is m_text[m_textStart[i], m_textStart[i + 1]), its tags the part from
    // m_tagTextStart[i]; fields are divided by '\n', which no term contains. Its syllables are
    // laid out the same way in m_syllables, a run of characters without a reading kept as one
    // Pinyin::noSyllable and a text without Chinese characters not at all.
    QString m_text;
    std::vector<qsizetype> m_textStart{0};
    std::vector<qsizetype> m_tagTextStart;
    std::vector<Pinyin::SyllableId> m_syllables;
    std::vector<qsizetype> m_syllableStart{0};
    std::vector<qsizetype> m_tagSyllableStart;
    std::vector<qint64> m_cents;
    std::vector<qint64> m_julianDays;
    std::vector<qint32> m_fromAccount; // a position in m_accounts, -1 for none
    std::vector<qint32> m_toAccount;
    QList<Account> m_accounts;
};
