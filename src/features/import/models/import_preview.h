#pragma once

#include "features/account/models/account_model.h"
#include "features/import/models/duplicate_finder.h"
#include "features/import/models/import_choices.h"
#include "features/import/models/parsed_bill.h"
#include "features/transaction/models/transaction_model.h"

#include <QList>
#include <QString>

#include <optional>

// The rows of a bill as they will be booked, with every choice the user makes before anything
// is written: which account a payment method goes to and which category a source category
// becomes (remembered per source text), and per row its account, category, type and tick.
// Duplicates of the ledger start unticked; rows that were not booked at the source (closed
// trades, refunds) cannot be ticked; moves between the user's own funds start unticked and
// are booked as transfers when ticked.
class ImportPreview
{
public:
    enum class State
    {
        New,
        Duplicate,
        Skipped
    };

    struct Row
    {
        BillRow source;
        QString type;
        std::optional<qint64> account; // paying account; an income's receiving one
        std::optional<qint64> toAccount; // a transfer's receiving account
        QString category;
        bool ticked = false;
        State state = State::New;

        // Whether the row can be booked at all.
        bool bookable() const { return source.skip != BillRow::Skip::NotBooked; }
    };

    struct MethodUse
    {
        QString method;
        int rows = 0;
    };
    struct CategoryUse
    {
        QString type;
        QString source;
        int rows = 0;
    };
    struct AccountChange
    {
        qint64 accountId;
        double change;
    };

    // `ledger`: the transactions already booked, for the duplicate rule.
    ImportPreview(ParsedBill bill, QList<AccountModel> accounts, ImportChoices choices,
                  QList<DuplicateFinder::Entry> ledger);

    const ParsedBill &bill() const { return m_bill; }
    const QList<Row> &rows() const { return m_rows; }
    const QList<AccountModel> &accounts() const { return m_accounts; }
    // The choices with the ones made here; what to remember.
    const ImportChoices &choices() const { return m_choices; }

    // An account made while importing (for a method no account matches yet).
    void addAccount(const AccountModel &account);

    // The mapping: each source method (and account name of a transfer's receiving side) and
    // each source category of the rows that can be booked, in the order they first appear.
    QList<MethodUse> methods() const;
    std::optional<qint64> accountFor(const QString &method) const;
    void setAccountFor(const QString &method, std::optional<qint64> accountId);
    QList<CategoryUse> sourceCategories() const;
    QString categoryFor(const QString &type, const QString &sourceCategory) const;
    void setCategoryFor(const QString &type, const QString &sourceCategory, const QString &category);

    // One row's own choices; a mapping changed later leaves them alone.
    void setTicked(int row, bool ticked);
    void setType(int row, const QString &type);
    void setAccount(int row, std::optional<qint64> accountId);
    void setToAccount(int row, std::optional<qint64> accountId);
    void setCategory(int row, const QString &category);

    int count(State state) const;
    int tickedCount() const;
    // Why the ticked rows cannot be booked yet ("文件第 17 行还没有选择账户"), or nothing.
    std::optional<QString> blocker() const;
    // What the ticked rows change, per account, in the order the accounts are listed.
    QList<AccountChange> accountChanges() const;
    // The ticked rows as transactions with their order numbers, in the bill's order.
    QList<TransactionModel> transactions() const;

    // A transaction as the duplicate rule sees it.
    static DuplicateFinder::Entry duplicateEntryOf(const TransactionModel &transaction);

private:
    struct OwnChoices
    {
        bool account = false;
        bool toAccount = false;
        bool category = false;
        std::optional<bool> ticked;
    };

    static QString defaultCategory(const BillRow &source, const QString &type);
    std::optional<qint64> guessedAccount(const QString &text) const;
    bool accountExists(qint64 accountId) const;
    void applyMapping(int row);
    void recheck();
    TransactionModel transactionOf(const Row &row) const;

    ParsedBill m_bill;
    QList<AccountModel> m_accounts;
    ImportChoices m_choices;
    QList<DuplicateFinder::Entry> m_ledger;
    QList<Row> m_rows;
    QList<OwnChoices> m_own;
};
