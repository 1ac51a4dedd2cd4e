#include "features/import/models/import_preview.h"
#include "features/import/parsing/bill_reader.h"

#include <QTest>

using State = ImportPreview::State;

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

constexpr qint64 bank = 1;
constexpr qint64 balance = 2;
constexpr qint64 yuebao = 3;

const QList<AccountModel> accounts{
    AccountModel({.id = bank, .name = QStringLiteral("招商银行"), .type = QStringLiteral("bank")}),
    AccountModel({.id = balance, .name = QStringLiteral("支付宝余额"), .type = QStringLiteral("wallet")}),
    AccountModel({.id = yuebao, .name = QStringLiteral("余额宝"), .type = QStringLiteral("wallet")}),
};

ParsedBill alipay()
{
    return BillReader::parseFile(dataDir + QStringLiteral("/alipay_gb18030.csv"));
}

// The Alipay fixture's rows by line: 17 面 28 (bank), 18 快车 35.5 (花呗), 19 工资 8000 (余额),
// 20 closed, 21 refund, 22 余额宝 1000 (不计收支, 余额), 23 洗衣液 90 (bank), 24 地铁 1000 (余额宝).
int rowAt(const ImportPreview &preview, int line)
{
    for (int index = 0; index < preview.rows().size(); ++index) {
        if (preview.rows().at(index).source.line == line)
            return index;
    }
    qFatal("no row on line %d", line);
}

const ImportPreview::Row &row(const ImportPreview &preview, int line)
{
    return preview.rows().at(rowAt(preview, line));
}

QString states(const ImportPreview &preview)
{
    QStringList states;
    for (const ImportPreview::Row &row : preview.rows()) {
        const char *state = row.state == State::New ? "new" : row.state == State::Duplicate ? "duplicate" : "skipped";
        states.append(QStringLiteral("%1:%2%3")
                          .arg(row.source.line)
                          .arg(QLatin1String(state))
                          .arg(row.ticked ? QStringLiteral("+") : QString()));
    }
    return states.join(u' ');
}

} // namespace

class TestImportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Methods go to the account named like them until the user maps them; a choice moves every
    // row of that method but the ones the user set by hand, and is remembered.
    void mapsMethodsToAccounts()
    {
        ImportPreview preview(alipay(), accounts, {}, {});
        QCOMPARE(row(preview, 17).account, std::optional(bank)); // "招商银行" in "招商银行储蓄卡(1234)"
        QCOMPARE(row(preview, 24).account, std::optional(yuebao)); // the same name
        QCOMPARE(row(preview, 19).account, std::optional(balance)); // "余额" within "支付宝余额"
        QCOMPARE(row(preview, 18).account, std::nullopt); // 花呗: no such account
        QCOMPARE(preview.blocker(), QStringLiteral("文件第 18 行还没有选择账户"));

        preview.setAccount(rowAt(preview, 23), balance);
        preview.setAccountFor(QStringLiteral("招商银行储蓄卡(1234)"), balance);
        preview.setAccountFor(QStringLiteral("花呗"), bank);
        QCOMPARE(row(preview, 17).account, std::optional(balance));
        QCOMPARE(row(preview, 23).account, std::optional(balance));
        QCOMPARE(row(preview, 18).account, std::optional(bank));
        QCOMPARE(preview.blocker(), std::nullopt);
        QCOMPARE(preview.choices().accounts.value(QStringLiteral("花呗")), bank);

        // The next file starts from the remembered choices.
        ImportPreview next(alipay(), accounts, preview.choices(), {});
        QCOMPARE(row(next, 18).account, std::optional(bank));
        QCOMPARE(row(next, 17).account, std::optional(balance));

        // A remembered account that was deleted since counts as no choice.
        ImportChoices stale;
        stale.accounts.insert(QStringLiteral("余额宝"), 99);
        QCOMPARE(row(ImportPreview(alipay(), accounts, stale, {}), 24).account, std::optional(yuebao));
    }

    // What starts ticked: new rows. Duplicates of the ledger and moves between own funds start
    // unticked; closed and refunded trades cannot be ticked at all.
    void startsWithTheNewRowsTicked()
    {
        const QList<DuplicateFinder::Entry> ledger{
            {bank, QStringLiteral("expense"), 28, QDateTime(QDate(2026, 3, 28), QTime(12, 31)).toMSecsSinceEpoch(), {}},
            {std::nullopt, QStringLiteral("income"), 1, 0, QStringLiteral("2026032022001400003333333333")},
        };
        ImportPreview preview(alipay(), accounts, {}, ledger);
        QCOMPARE(states(preview),
                 QStringLiteral("17:duplicate 18:new+ 19:duplicate 20:skipped 21:skipped 22:skipped 23:new+ 24:new+"));
        QCOMPARE(preview.count(State::Duplicate), 2);
        QCOMPARE(preview.tickedCount(), 3);

        preview.setTicked(rowAt(preview, 20), true); // a closed trade stays out
        preview.setTicked(rowAt(preview, 17), true); // a duplicate the user wants anyway
        QCOMPARE(states(preview),
                 QStringLiteral("17:duplicate+ 18:new+ 19:duplicate 20:skipped 21:skipped 22:skipped 23:new+ 24:new+"));

        // Moving the duplicate to another account makes it new; the user's tick stays.
        preview.setAccount(rowAt(preview, 17), balance);
        QCOMPARE(row(preview, 17).state, State::New);
        QVERIFY(row(preview, 17).ticked);
    }

    // A 不计收支 row ticked is a transfer from its method's account; the other side is guessed
    // from the counterparty and can be chosen.
    void booksAMoveBetweenOwnFundsAsATransfer()
    {
        ImportPreview preview(alipay(), accounts, {}, {});
        const int neutral = rowAt(preview, 22);
        preview.setTicked(neutral, true);
        QCOMPARE(row(preview, 22).state, State::New);
        QCOMPARE(row(preview, 22).type, QStringLiteral("transfer"));
        QCOMPARE(row(preview, 22).account, std::optional(balance));
        QCOMPARE(row(preview, 22).toAccount, std::optional(yuebao)); // counterparty 余额宝

        preview.setToAccount(neutral, balance);
        preview.setAccountFor(QStringLiteral("花呗"), bank);
        QCOMPARE(preview.blocker(), QStringLiteral("文件第 22 行的转出和转入是同一个账户"));
        preview.setToAccount(neutral, std::nullopt);
        QCOMPARE(preview.blocker(), QStringLiteral("文件第 22 行还没有选择转入账户"));
        preview.setToAccount(neutral, yuebao);
        QCOMPARE(preview.blocker(), std::nullopt);

        const QList<TransactionModel> booked = preview.transactions();
        const auto transfer = std::find_if(booked.cbegin(), booked.cend(), [](const TransactionModel &t) {
            return t.type() == QStringLiteral("transfer");
        });
        QVERIFY(transfer != booked.cend());
        QCOMPARE(transfer->fromAccount(), std::optional(balance));
        QCOMPARE(transfer->toAccount(), std::optional(yuebao));
        QCOMPARE(transfer->amount(), 1000.0);
        QCOMPARE(transfer->category(), std::nullopt);
        QCOMPARE(transfer->description(), std::optional(QStringLiteral("余额宝 · 余额宝-单次转入")));
    }

    // Categories follow the mapping per type and source category; a type changed on a row takes
    // the category the mapping gives for the new type.
    void mapsCategoriesPerTypeAndSource()
    {
        ImportPreview preview(alipay(), accounts, {}, {});
        QCOMPARE(row(preview, 18).category, QStringLiteral("交通"));
        preview.setCategory(rowAt(preview, 24), QStringLiteral("其他"));
        preview.setCategoryFor(QStringLiteral("expense"), QStringLiteral("交通出行"), QStringLiteral("通勤"));
        QCOMPARE(row(preview, 18).category, QStringLiteral("通勤"));
        QCOMPARE(row(preview, 24).category, QStringLiteral("其他")); // chosen by hand
        QCOMPARE(preview.categoryFor(QStringLiteral("expense"), QStringLiteral("交通出行")), QStringLiteral("通勤"));

        preview.setCategoryFor(QStringLiteral("income"), QStringLiteral("交通出行"), QStringLiteral("返利"));
        preview.setType(rowAt(preview, 18), QStringLiteral("income"));
        QCOMPARE(row(preview, 18).category, QStringLiteral("返利"));
        QCOMPARE(preview.transactions().at(1).toAccount(), std::nullopt); // 花呗 is still unmapped
    }

    // What the import will change, per account, from the ticked rows only.
    void totalsTheChangePerAccount()
    {
        ImportPreview preview(alipay(), accounts, {}, {});
        preview.setAccountFor(QStringLiteral("花呗"), bank);
        preview.setTicked(rowAt(preview, 22), true);
        preview.setTicked(rowAt(preview, 23), false);
        QList<std::pair<qint64, double>> changes;
        for (const ImportPreview::AccountChange &change : preview.accountChanges())
            changes.append({change.accountId, change.change});
        // bank: −28 −35.5; balance: +8000 −1000; 余额宝: −1000 (地铁) +1000 (transfer in).
        QCOMPARE(changes, (QList<std::pair<qint64, double>>{{bank, -63.5}, {balance, 7000}, {yuebao, 0}}));
    }
};

QTEST_GUILESS_MAIN(TestImportPreview)
#include "tst_import_preview.moc"
