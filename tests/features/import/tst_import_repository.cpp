/*
 * Books imports into a test ledger and checks that balances, budgets and stored rows come out
 * right, also after an undo, a cancel or a failure. Books bundles a ledger fixture with the import
 * repository and looks accounts and budgets up by name. A test opens accounts, builds a preview
 * from a bill file and books it, which gives a batch id that undo() takes later. Other tests hand
 * transactions straight to the repository to control the amounts, the cancelling or a failing
 * request. The numbers are read back through the fixture, not from the repository under test.
 */
#include "ledger_fixture.h"

#include "core/backend/backend_client.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/import/models/import_batch_id.h"
#include "features/import/models/import_preview.h"
#include "features/import/parsing/bill_reader.h"
#include "features/import/repository/import_repository.h"
#include "features/transaction/repository/transaction_repository.h"
#include "features/transaction/services/transactions_csv.h"

#include <QFile>
#include <QTest>

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

// One user's books: named accounts, budgets, and the import repository over them.
struct Books
{
    explicit Books(LedgerFixture::Route route = LedgerFixture::Route::Direct)
        : fixture(route)
    {}

    // Must stay above `repository`, which is built from pointers to the fixture's client and store
    // and is destroyed before them.
    LedgerFixture fixture;
    ImportRepository repository{&fixture.client(), &fixture.store()};
    QHash<QString, qint64> accounts;
    // Keyed by account name and month with a space between, such as "招商银行 2026-03".
    QHash<QString, qint64> budgets;

    void addAccount(const QString &name, double balance) { accounts[name] = fixture.addAccount(name, balance); }
    void addBudget(const QString &account, const QString &month)
    {
        // The account has to be added first: value() gives id 0 for a name it does not know.
        budgets[account + u' ' + month] = fixture.addBudget(accounts.value(account), month, 0);
    }

    double balance(const QString &name) { return fixture.balance(accounts.value(name)); }
    double used(const QString &budget) { return fixture.usedAmount(budgets.value(budget)); }

    // A preview of the file against the ledger as it stands, with the methods mapped.
    ImportPreview preview(const QString &path, const QHash<QString, QString> &methods = {})
    {
        // The booked entries are fetched on each call, so whatever was imported before shows up as
        // duplicates. Build a preview after the bookings it should know about, not before.
        ImportPreview preview(BillReader::parseFile(path), awaitOrFail(repository.accounts()), {},
                              awaitOrFail(repository.bookedEntries()));
        // Applied over the automatic matching by name. A target name missing from `accounts` would
        // map the method to id 0.
        for (auto it = methods.cbegin(); it != methods.cend(); ++it)
            preview.setAccountFor(it.key(), accounts.value(it.value()));
        return preview;
    }

    QString book(const ImportPreview &preview)
    {
        const QString batch = ImportBatchId::make(preview.bill().format, QDateTime::currentDateTime());
        // Only the ticked rows go into the booking. The progress callback does nothing and the
        // cancel callback never asks to stop, so a false result is unexpected.
        const bool booked = awaitOrFail(repository.book(
            batch, preview.transactions(), [](int) {}, [] { return false; }));
        // QVERIFY cannot be used here, as it returns without a value; qFatal() ends the run before
        // a batch id is returned for rows that were not kept.
        if (!booked)
            qFatal("the booking was cancelled");
        return batch;
    }

    // Every transaction as one line, sorted: what two ledgers must agree on.
    QStringList ledger()
    {
        // Ids may differ between two ledgers, so the lines carry account names and the map is
        // turned round from id to name.
        QHash<qint64, QString> names;
        for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
            names.insert(it.value(), it.key());
        QStringList lines;
        for (const QJsonValue &row : fixture.rows(QStringLiteral("transactions"))) {
            const TransactionModel t = TransactionModel::fromJson(row.toObject());
            // The arguments go in by steps: the first arg() fills %1 and %2, the next %3, the last
            // %4 to %7. The description comes in the last call, so a "%1" inside it is not
            // replaced. A transfer reads like "<time> transfer 300 招商银行>零钱 [生活费划拨] <description>";
            // a side without an account stays empty.
            lines.append(QStringLiteral("%1 %2 %3 %4>%5 [%6] %7")
                             .arg(t.time().toIsoText(), t.type())
                             .arg(t.amount())
                             .arg(t.fromAccount() ? names.value(*t.fromAccount()) : QString(),
                                  t.toAccount() ? names.value(*t.toAccount()) : QString(),
                                  t.category().value_or(QString()), t.description().value_or(QString())));
        }
        // The stored order depends on how the rows were entered, which two equal ledgers need not
        // share.
        lines.sort();
        return lines;
    }
};

const QHash<QString, QString> alipayMethods{
    {QStringLiteral("招商银行储蓄卡(1234)"), QStringLiteral("招商银行")},
    {QStringLiteral("花呗"), QStringLiteral("花呗")},
    {QStringLiteral("余额"), QStringLiteral("支付宝余额")},
    {QStringLiteral("余额宝"), QStringLiteral("余额宝")},
};
// The same card is written differently in the two bills, hence a separate table. The QString() key
// covers rows that name no payment method.
const QHash<QString, QString> wechatMethods{
    {QStringLiteral("零钱"), QStringLiteral("零钱")},
    {QStringLiteral("招商银行(1234)"), QStringLiteral("招商银行")},
    {QString(), QStringLiteral("零钱")},
};

// 招商银行 1000 with a March budget, 花呗 0, 支付宝余额 500, 余额宝 0, 零钱 200.
void openAccounts(Books &books)
{
    books.addAccount(QStringLiteral("招商银行"), 1000);
    books.addAccount(QStringLiteral("花呗"), 0);
    books.addAccount(QStringLiteral("支付宝余额"), 500);
    books.addAccount(QStringLiteral("余额宝"), 0);
    books.addAccount(QStringLiteral("零钱"), 200);
    // Budgets come after the accounts they belong to. Only 招商银行 and 零钱 have one, so spending from
    // 花呗 or 余额宝 shows in balances alone.
    books.addBudget(QStringLiteral("招商银行"), QStringLiteral("2026-03"));
    books.addBudget(QStringLiteral("零钱"), QStringLiteral("2026-03"));
}

int rowOnLine(const ImportPreview &preview, int line)
{
    for (int index = 0; index < preview.rows().size(); ++index) {
        if (preview.rows().at(index).source.line == line)
            return index;
    }
    qFatal("no row on line %d", line);
}

// The Alipay fixture with its 不计收支 row (余额 to 余额宝) booked as a transfer, and the WeChat one.
std::pair<QString, QString> importBoth(Books &books)
{
    ImportPreview alipay = books.preview(dataDir + QStringLiteral("/alipay_gb18030.csv"), alipayMethods);
    // The row starts unticked and would be left out. Ticked, it becomes a transfer whose receiving
    // account is guessed from the counterparty 余额宝.
    alipay.setTicked(rowOnLine(alipay, 22), true);
    const QString alipayBatch = books.book(alipay);
    // This preview is built after the Alipay rows are booked, so it is compared with a ledger that
    // already holds them.
    const QString wechatBatch = books.book(books.preview(dataDir + QStringLiteral("/wechat_utf8.csv"), wechatMethods));
    return {alipayBatch, wechatBatch};
}

} // namespace

class TestImportRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void booksTheBillsWithTheirEffects()
    {
        Books books;
        openAccounts(books);
        importBoth(books);

        // Alipay: bank −28 −90, 花呗 −35.5, 余额 +8000 −1000 (to 余额宝), 余额宝 −1000 +1000.
        // WeChat: 零钱 −12.5 +200 −30, bank −33.8.
        QCOMPARE(books.balance(QStringLiteral("招商银行")), 1000 - 28 - 90 - 33.8);
        // 花呗 opened at 0 and may go negative: 0 − 35.5.
        QCOMPARE(books.balance(QStringLiteral("花呗")), -35.5);
        // 500 + 8000 − 1000 = 7500: the salary comes in and the transfer to 余额宝 goes out.
        QCOMPARE(books.balance(QStringLiteral("支付宝余额")), 7500.0);
        QCOMPARE(books.balance(QStringLiteral("余额宝")), 0.0);
        // 200 − 12.5 + 200 − 30 = 357.5.
        QCOMPARE(books.balance(QStringLiteral("零钱")), 357.5);
        // Expenses from the account count, from both files: 28 + 90 + 33.8 = 151.8. For 零钱 it is
        // 12.5 + 30 = 42.5; the 200 received does not lower it.
        QCOMPARE(books.used(QStringLiteral("招商银行 2026-03")), 28 + 90 + 33.8);
        QCOMPARE(books.used(QStringLiteral("零钱 2026-03")), 42.5);

        const QJsonArray rows = books.fixture.rows(QStringLiteral("transactions"));
        // Six Alipay rows, as the closed and the refunded trade stay out, and four from WeChat.
        QCOMPARE(rows.size(), 10);
        QSet<QString> orderIds;
        for (const QJsonValue &row : rows) {
            // Every stored row must carry a batch id that parses; undo() finds the rows of an
            // import by its batch.
            QVERIFY(ImportBatchId::parse(row[QStringLiteral("batch_id")].toString()));
            orderIds.insert(row[QStringLiteral("order_id")].toString());
        }
        // One order number from each file, checked because later imports recognise booked rows by
        // them.
        QVERIFY(orderIds.contains(QStringLiteral("2026032822001400001111111111")));
        QVERIFY(orderIds.contains(QStringLiteral("4200000004202603210000000006")));
    }

    void importingAgainBooksNothing()
    {
        Books books;
        openAccounts(books);
        importBoth(books);

        for (const QString &file : {QStringLiteral("alipay_gb18030.csv"), QStringLiteral("wechat_utf8.csv")}) {
            const ImportPreview again = books.preview(
                dataDir + u'/' + file, file.startsWith(QStringLiteral("alipay")) ? alipayMethods : wechatMethods);
            // Nothing is ticked and nothing counts as new, so confirming the same file again would
            // book no rows.
            QCOMPARE(again.tickedCount(), 0);
            QCOMPARE(again.count(ImportPreview::State::New), 0);
        }
        // A bank file without order numbers: the second time, each row finds its transaction.
        books.addAccount(QStringLiteral("银行账单"), 0);
        // No method table is passed, so the rows depend on the account added just above being
        // matched by name.
        books.book(books.preview(dataDir + QStringLiteral("/bank_gb18030.csv")));
        QCOMPARE(books.preview(dataDir + QStringLiteral("/bank_gb18030.csv")).tickedCount(), 0);
        // The ten rows from before plus three from the bank file. The previews made in the loop
        // above were not booked and add nothing.
        QCOMPARE(books.fixture.rows(QStringLiteral("transactions")).size(), 13);
    }

    // Undo takes an import's transactions away with every effect they had, the cashback booked
    // on one of them included, to the cent; the other import stays.
    void undoRestoresBalancesAndBudgets()
    {
        Books books;
        openAccounts(books);
        const auto [alipayBatch, wechatBatch] = importBoth(books);

        // A cashback of 5 for the noodles, paid into 支付宝余额.
        CashbackRepository cashbacks(&books.fixture.client(), &books.fixture.store());
        // The cashback needs the id the ledger gave the expense, so the stored row is looked up by
        // its order number.
        const QJsonArray rows = books.fixture.rows(QStringLiteral("transactions"));
        const auto noodles = std::find_if(rows.begin(), rows.end(), [](const QJsonValue &row) {
            return row[QStringLiteral("order_id")].toString() == QStringLiteral("2026032822001400001111111111");
        });
        QVERIFY(noodles != rows.end());
        awaitOrFail(cashbacks.recordCashback(
            CashbackModel({.expenseTransactionId = (*noodles)[QStringLiteral("id")].toInteger(),
                           .cashbackAmount = 5,
                           .receiveAccount = books.accounts.value(QStringLiteral("支付宝余额"))})));
        // 7500 + 5. This extra 5 is not part of the import itself, yet undo has to take it back
        // too.
        QCOMPARE(books.balance(QStringLiteral("支付宝余额")), 7505.0);

        awaitOrFail(books.repository.undo(alipayBatch));
        // The 28 and 90 from Alipay are returned while the WeChat expense of 33.8 stays: 848.2 +
        // 118 = 966.2.
        QCOMPARE(books.balance(QStringLiteral("招商银行")), 1000 - 33.8);
        QCOMPARE(books.balance(QStringLiteral("花呗")), 0.0);
        // 7505 − 5 − 8000 + 1000 = 500, the opening balance. Had the cashback been left behind,
        // this would read 505.
        QCOMPARE(books.balance(QStringLiteral("支付宝余额")), 500.0);
        QCOMPARE(books.balance(QStringLiteral("余额宝")), 0.0);
        QCOMPARE(books.balance(QStringLiteral("零钱")), 357.5);
        QCOMPARE(books.used(QStringLiteral("招商银行 2026-03")), 33.8);
        QCOMPARE(books.used(QStringLiteral("零钱 2026-03")), 42.5);
        // The four WeChat rows remain, and the cashback record goes together with its expense.
        QCOMPARE(books.fixture.rows(QStringLiteral("transactions")).size(), 4);
        QCOMPARE(books.fixture.rows(QStringLiteral("cashback_records")).size(), 0);

        // With the second batch undone as well, balances and budgets are back at their opening
        // values and no row is left.
        awaitOrFail(books.repository.undo(wechatBatch));
        QCOMPARE(books.balance(QStringLiteral("招商银行")), 1000.0);
        QCOMPARE(books.balance(QStringLiteral("零钱")), 200.0);
        QCOMPARE(books.used(QStringLiteral("招商银行 2026-03")), 0.0);
        QCOMPARE(books.used(QStringLiteral("零钱 2026-03")), 0.0);
        QCOMPARE(books.fixture.rows(QStringLiteral("transactions")).size(), 0);
    }

    // An import moves balances and budgets exactly as entering the same transactions by hand:
    // expenses, an income, a transfer that counts against the budget, one that does not, and
    // two months.
    void movesTheNumbersAsEnteringByHand()
    {
        Books imported;
        Books entered;
        for (Books *books : {&imported, &entered}) {
            books->addAccount(QStringLiteral("A"), 100);
            books->addAccount(QStringLiteral("B"), 50);
            books->addBudget(QStringLiteral("A"), QStringLiteral("2026-03"));
            books->addBudget(QStringLiteral("A"), QStringLiteral("2026-04"));
        }
        // Built once per ledger, because the ids of A and B come from that ledger. 31 March and 1
        // April sit on either side of a month's end, so an expense booked to the wrong month shows
        // in the budgets. The balances should come to A 100 − 12.3 − 0.7 − 20 + 5.55 = 72.55 and B
        // 50 + 99.99 + 20 − 5.55 = 164.44.
        const auto transactions = [](Books &books) {
            const qint64 a = books.accounts.value(QStringLiteral("A"));
            const qint64 b = books.accounts.value(QStringLiteral("B"));
            const auto at = [](int month, int day) {
                return RecordTime(QDateTime(QDate(2026, month, day), QTime(12, 0)));
            };
            return QList<TransactionModel>{
                TransactionModel({.fromAccount = a,
                                  .amount = 12.3,
                                  .type = QStringLiteral("expense"),
                                  .category = QStringLiteral("餐饮"),
                                  .time = at(3, 31)}),
                TransactionModel(
                    {.fromAccount = a, .amount = 0.7, .type = QStringLiteral("expense"), .time = at(4, 1)}),
                TransactionModel({.toAccount = b, .amount = 99.99, .type = QStringLiteral("income"), .time = at(3, 2)}),
                TransactionModel({.fromAccount = a,
                                  .toAccount = b,
                                  .amount = 20,
                                  .type = QStringLiteral("transfer"),
                                  .category = QStringLiteral("计入预算"),
                                  .time = at(3, 3)}),
                TransactionModel({.fromAccount = b,
                                  .toAccount = a,
                                  .amount = 5.55,
                                  .type = QStringLiteral("transfer"),
                                  .time = at(4, 3)}),
            };
        };
        const bool booked = awaitOrFail(imported.repository.book(
            QStringLiteral("csv-20260401T000000-00000001"), transactions(imported), [](int) {}, [] { return false; }));
        QVERIFY(booked);
        TransactionRepository byHand(&entered.fixture.client(), &entered.fixture.store());
        // Saved one at a time, so each transaction applies its own effects, whereas the import
        // gets the whole list in one call.
        for (const TransactionModel &transaction : transactions(entered))
            awaitOrFail(byHand.saveTransaction(false, std::nullopt, transaction));

        // The two ledgers are compared with each other, not with fixed numbers, so the import has
        // to follow any change in how manual entry counts.
        for (const QString &account : {QStringLiteral("A"), QStringLiteral("B")})
            QCOMPARE(imported.balance(account), entered.balance(account));
        for (const QString &budget : {QStringLiteral("A 2026-03"), QStringLiteral("A 2026-04")})
            QCOMPARE(imported.used(budget), entered.used(budget));
        QCOMPARE(imported.ledger(), entered.ledger());
    }

    // Our export read back into another user's books gives the same ledger.
    void exportThenImportGivesTheSameLedger()
    {
        Books original;
        openAccounts(original);
        importBoth(original);
        TransactionRepository byHand(&original.fixture.client(), &original.fixture.store());
        // The quotes, the comma and the line break in the description would split the field or the
        // record if the export did not quote them. The time goes below a second to check that it
        // is not rounded on the way.
        awaitOrFail(byHand.saveTransaction(
            false, std::nullopt,
            TransactionModel({.fromAccount = original.accounts.value(QStringLiteral("招商银行")),
                              .toAccount = original.accounts.value(QStringLiteral("零钱")),
                              .amount = 300,
                              .type = QStringLiteral("transfer"),
                              .category = QStringLiteral("生活费划拨"),
                              .description = QStringLiteral("零花钱 \"三月\", 第二笔\n备注"),
                              .time = RecordTime(QDateTime(QDate(2026, 3, 30), QTime(8, 1, 2, 345)), 678)})));

        QList<TransactionModel> transactions;
        for (const QJsonValue &row : original.fixture.rows(QStringLiteral("transactions")))
            transactions.append(TransactionModel::fromJson(row.toObject()));
        QList<AccountModel> accounts = awaitOrFail(original.repository.accounts());
        // Deleted with its contents when the test ends, so it has to live until the preview has
        // read the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("transactions_export.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(transactionsCsv(transactions, accounts));
        // Closing writes out what QFile still buffers; the preview opens the file by its path and
        // could otherwise see only part of it.
        file.close();

        Books copy;
        // The same names with balances of 0: the transactions are compared here, not the balances.
        // The keys come in no fixed order, so ids may differ from the original, which ledger()
        // allows for by using names.
        for (const QString &name : original.accounts.keys())
            copy.addAccount(name, 0);
        const ImportPreview preview = copy.preview(path); // account names map by themselves
        QCOMPARE(preview.bill().format, BillFormat::Pennyloft);
        QCOMPARE(preview.blocker(), std::nullopt);
        // All eleven rows, the ten imported and the one entered by hand, start ticked. That
        // includes the transfers, unlike the 不计收支 row of an Alipay bill.
        QCOMPARE(preview.tickedCount(), transactions.size());
        copy.book(preview);
        QCOMPARE(copy.ledger(), original.ledger());
    }

    // Cancelled between two requests: the rows written are deleted again and no number moved.
    void cancelLeavesNothingBooked()
    {
        Books books;
        books.addAccount(QStringLiteral("A"), 100);
        const qint64 a = books.accounts.value(QStringLiteral("A"));
        QList<TransactionModel> many;
        // Ten more than one request holds, so the booking needs a second request and there is a
        // gap to cancel in.
        for (int i = 0; i < ImportRepository::rowsPerRequest + 10; ++i)
            many.append(TransactionModel({.fromAccount = a, .amount = 1, .type = QStringLiteral("expense")}));
        QList<int> progress;
        // The cancel callback answers true once progress has been reported, which first happens
        // after a full request is written.
        const bool booked = awaitOrFail(books.repository.book(
            QStringLiteral("csv-20260401T000000-00000002"), many,
            [&progress](int written) { progress.append(written); }, [&progress] { return !progress.isEmpty(); }));
        QVERIFY(!booked);
        // Exactly one report, of one full request: the second was never sent. Those rows had been
        // stored, so the empty ledger below shows that they were deleted again.
        QCOMPARE(progress, QList<int>{ImportRepository::rowsPerRequest});
        QCOMPARE(books.fixture.rows(QStringLiteral("transactions")).size(), 0);
        QCOMPARE(books.balance(QStringLiteral("A")), 100.0);
    }

    // A step that fails half-way through the adjustments: the balance already moved is taken
    // back and the rows are deleted, so the failed import leaves the books as they were.
    void failureTakesBackWhatWasDone()
    {
        // The proxy route lets the test drop one kind of request while the others still reach the
        // backend.
        Books books(LedgerFixture::Route::ThroughProxy);
        books.addAccount(QStringLiteral("A"), 100);
        books.addBudget(QStringLiteral("A"), QStringLiteral("2026-03"));
        const qint64 a = books.accounts.value(QStringLiteral("A"));
        // Only the budget adjustment is dropped. Writing the rows, moving the balance and the
        // requests that undo both still pass, so the clean-up can succeed.
        books.fixture.proxy().setRule([](const QByteArray &line) {
            return line.contains("rpc/adjust_budget_used_amount") ? InterceptingProxy::Action::Drop
                                                                  : InterceptingProxy::Action::Forward;
        });
        const QList<TransactionModel> expenses{
            TransactionModel({.fromAccount = a,
                              .amount = 30,
                              .type = QStringLiteral("expense"),
                              .time = RecordTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0)))})};
        // awaitResult() hands back either the value or the error, whereas awaitOrFail() would end
        // the test on the failure expected here.
        const auto outcome = awaitResult(books.repository.book(
            QStringLiteral("csv-20260401T000000-00000003"), expenses, [](int) {}, [] { return false; }));
        QVERIFY(std::holds_alternative<AppError>(outcome));
        books.fixture.proxy().setRule({});
        // The expense of 30 had taken the balance to 70 before the budget step failed; 100 shows
        // that it was given back.
        QCOMPARE(books.balance(QStringLiteral("A")), 100.0);
        QCOMPARE(books.used(QStringLiteral("A 2026-03")), 0.0);
        QCOMPARE(books.fixture.rows(QStringLiteral("transactions")).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestImportRepository)
#include "tst_import_repository.moc"
