/*
 * Runs `InvestmentRepository` and `InvestmentSyncNotifier` against the store of a `LedgerFixture`
 * and a loopback quote peer. The sync tests insert rows through the fixture, read them back as the
 * list handed to `syncAllNavs`, and read them again afterwards to see what was written. Where the
 * requests themselves matter, the fixture is routed through a proxy, whose request lines are
 * inspected or dropped by a rule.
 */
#include "ledger_fixture.h"
#include "loopback_http_server.h"

#include "features/investment/controller/investment_sync_notifier.h"
#include "features/investment/repository/investment_repository.h"
#include "features/investment/services/fund_api_service.h"

#include <QSignalSpy>
#include <QTest>

using Reply = LoopbackHttpServer::Reply;

namespace {

// Stored rows start with this fixed time, so a row that still carries it after a sync was not
// given a new one.
const RecordTime longAgo = localTime(2026, 1, 5, 9, 30);

// The value of 90 differs from the cost of 100 and from the results the syncs compute (123.45 and
// 20), so an untouched holding can be told from a revalued one. Pass `std::nullopt` for a missing
// code or share count; an empty string is a separate case.
InvestmentModel holding(qint64 id, const QString &name, std::optional<QString> code, std::optional<double> shares)
{
    return InvestmentModel({.id = id,
                            .name = name,
                            .type = QStringLiteral("fund"),
                            .cost = 100,
                            .currentValue = 90,
                            .updateTime = longAgo,
                            .fundCode = std::move(code),
                            .shares = shares});
}

InvestmentModel stored(LedgerFixture &fixture, qint64 id)
{
    for (const QJsonValue &row : fixture.rows(QStringLiteral("investments"))) {
        if (row[QStringLiteral("id")].toInteger() == id)
            return InvestmentModel::fromJson(row.toObject());
    }
    // Ends the whole test program, so there is no model to return. Callers may rely on the row
    // having been found.
    qFatal("no investment %lld", id);
}

qint64 insertHolding(LedgerFixture &fixture, const InvestmentModel &investment)
{
    QJsonObject row = investment.toJson();
    // `holding` always sets an id, and the tests pass 0 as a placeholder. `toJson` would write
    // that 0, so the key is removed and the returned id is the one to use with `stored`.
    row.remove(QStringLiteral("id"));
    return fixture.insertRow(QStringLiteral("investments"), row);
}

// A quote peer that knows the NAV of some codes and answers "no such fund" for the rest.
Reply quoteFor(const QMap<QString, QString> &navs, const LoopbackHttpServer::Request &request)
{
    // Takes all that follows the first `f_` in the target: `/list=f_005827` gives `005827`.
    const QString code = QString::fromLatin1(request.target).section(QStringLiteral("f_"), 1);
    // An empty quoted part is the form in which the peer says that it has no quote; the parser
    // reads it as none.
    if (!navs.contains(code))
        return Reply{.body = "var hq_str_f_" + code.toLatin1() + "=\"\";"};
    // The name is the first field and the NAV the second. The remaining fields are filler that
    // makes the reply look like a full one.
    return Reply{.body = "var hq_str_f_" + code.toLatin1() + "=\"Fund " + code.toLatin1() + "," +
                     navs.value(code).toLatin1() + ",1,1,2026-12-14\";"};
}

// The difference is taken without its sign, so a time slightly ahead of the clock counts too. The
// minute leaves room for a slow run.
bool isFresh(const RecordTime &time)
{
    return qAbs(time.dateTime().secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

class InvestmentSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheRowForms();
    void editThatEmptiesCodeOrSharesClearsThem();
    void editWithoutIdIsRefusedBeforeSending();
    void syncRevaluesQuotableHoldingsOnly();
    void unreachableQuoteServiceWritesEveryHoldingBackUnchanged();
    void failedWriteStopsTheSyncAndEndsTheFlag();
};

void InvestmentSyncTest::writesTheRowForms()
{
    LedgerFixture fixture;
    InvestmentRepository repository(&fixture.client(), &fixture.store());

    const InvestmentModel fund({.name = QStringLiteral("易方达蓝筹"),
                                .type = QStringLiteral("fund"),
                                .cost = 1000,
                                .currentValue = 1100,
                                .updateTime = longAgo,
                                .fundCode = QStringLiteral("005827"),
                                .shares = 800});
    awaitOrFail(repository.addInvestment(fund));
    // No fund code, shares or update time are set, which gives the row the null `fund_code`
    // checked below.
    awaitOrFail(repository.addInvestment(
        InvestmentModel({.name = QStringLiteral("茅台"), .type = QStringLiteral("stock"), .cost = 5})));

    QJsonArray rows = fixture.rows(QStringLiteral("investments"));
    QCOMPARE(rows.size(), 2);
    // The checks by index expect the rows in the order they were added.
    const InvestmentModel first = InvestmentModel::fromJson(rows[0].toObject());
    QCOMPARE(first.name(), QStringLiteral("易方达蓝筹"));
    QCOMPARE(first.fundCode(), std::optional(QStringLiteral("005827")));
    QCOMPARE(first.shares(), std::optional(800.0));
    QCOMPARE(first.currentValue(), 1100.0);
    QCOMPARE(first.updateTime().toIsoText(), longAgo.toIsoText());
    // `isNull` is false for a missing key, so the row has to carry `fund_code` with a null in it.
    QVERIFY(rows[1][QStringLiteral("fund_code")].isNull());

    // The id comes from the row read back, because the model passed to `addInvestment` had none.
    awaitOrFail(repository.deleteInvestment(*first.id()));
    rows = fixture.rows(QStringLiteral("investments"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][QStringLiteral("name")].toString(), QStringLiteral("茅台"));
}

void InvestmentSyncTest::editThatEmptiesCodeOrSharesClearsThem()
{
    // Otherwise the next sync would revalue the holding from a code the user removed.
    LedgerFixture fixture;
    InvestmentRepository repository(&fixture.client(), &fixture.store());
    const qint64 id = insertHolding(fixture, holding(0, QStringLiteral("A"), QStringLiteral("005827"), 100));

    // Code and shares are left out on purpose. `toJson` drops empty nullable keys, and a PATCH
    // leaves alone the columns it does not name, so that output alone would keep `005827` and 100.
    // A full update has to send the two as null.
    const InvestmentModel edited({.id = id,
                                  .name = QStringLiteral("A 改"),
                                  .type = QStringLiteral("stock"),
                                  .cost = 120,
                                  .currentValue = 130,
                                  .updateTime = longAgo});
    awaitOrFail(repository.updateInvestmentFull(edited));

    const InvestmentModel after = stored(fixture, id);
    QCOMPARE(after.name(), QStringLiteral("A 改"));
    QCOMPARE(after.type(), QStringLiteral("stock"));
    QCOMPARE(after.cost(), 120.0);
    QCOMPARE(after.fundCode(), std::nullopt);
    QCOMPARE(after.shares(), std::nullopt);
}

void InvestmentSyncTest::editWithoutIdIsRefusedBeforeSending()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    InvestmentRepository repository(&fixture.client(), &fixture.store());
    // Only the difference counts, so requests made while setting up do not disturb the check that
    // the refused edit sent nothing.
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    const auto error = awaitFailure(repository.updateInvestmentFull(
        InvestmentModel({.name = QStringLiteral("A"), .type = QStringLiteral("fund")})));
    QVERIFY(error);
    QCOMPARE(error->kind(), AppError::Kind::InvalidArgument);
    QCOMPARE(fixture.proxy().requestLines().size(), requestsBefore);
}

void InvestmentSyncTest::syncRevaluesQuotableHoldingsOnly()
{
    LedgerFixture fixture;
    InvestmentRepository repository(&fixture.client(), &fixture.store());
    // The peer knows `110011` as well, so the holding without shares stays unchanged for lack of
    // shares and not for lack of a quote.
    LoopbackHttpServer quotes([](const auto &request) {
        return quoteFor(
            {{QStringLiteral("005827"), QStringLiteral("1.2345")}, {QStringLiteral("110011"), QStringLiteral("2.0")}},
            request);
    });
    // The notifier works through pointers to the repository and this service, so both are declared
    // before it and outlive it.
    const auto funds = FundApiService::withBaseAddresses({quotes.baseAddress()}, QStringLiteral("https://r.example"));
    InvestmentSyncNotifier notifier(&repository, &funds);

    const qint64 quoted = insertHolding(fixture, holding(0, QStringLiteral("quoted"), QStringLiteral("005827"), 100));
    const qint64 noShares =
        insertHolding(fixture, holding(0, QStringLiteral("no shares"), QStringLiteral("110011"), std::nullopt));
    const qint64 emptyCode = insertHolding(fixture, holding(0, QStringLiteral("empty code"), QStringLiteral(""), 50));
    const qint64 unknown =
        insertHolding(fixture, holding(0, QStringLiteral("unknown code"), QStringLiteral("999999"), 10));
    // Not stored yet: looked up, but there is no row to write.
    const InvestmentModel withoutId({.name = QStringLiteral("new"),
                                     .type = QStringLiteral("fund"),
                                     .fundCode = QStringLiteral("110011"),
                                     .shares = 3});

    QList<InvestmentModel> shown;
    for (const qint64 id : {quoted, noShares, emptyCode, unknown})
        shown.append(stored(fixture, id));
    // Puts the holding without id in the middle of the list: quoted, no shares, new, empty code,
    // unknown. A sync that gave up at it would never look up the unknown code.
    shown.insert(2, withoutId);

    QSignalSpy flag(&notifier, &InvestmentSyncNotifier::syncingChanged);
    // An empty result from `awaitFailure` means success, so a code without a quote must not fail
    // the sync.
    QVERIFY(!awaitFailure(notifier.syncAllNavs(shown)));
    // One change when the flag goes up and one when it goes down, however many holdings there are.
    QCOMPARE(flag.size(), 2);
    QVERIFY(!notifier.syncing());

    const InvestmentModel revalued = stored(fixture, quoted);
    // The new value is NAV times shares: 1.2345 × 100 = 123.45. The cost and the shares must come
    // through the write unchanged.
    QCOMPARE(revalued.currentValue(), 1.2345 * 100);
    QVERIFY(qFuzzyCompare(revalued.currentValue(), 123.45));
    QVERIFY(isFresh(revalued.updateTime()));
    QCOMPARE(revalued.cost(), 100.0);
    QCOMPARE(revalued.shares(), std::optional(100.0));
    // Each of these lacks one factor of the product: the first has no shares, the second no code
    // to look up, the third no quote for its code.
    for (const qint64 id : {noShares, emptyCode, unknown}) {
        const InvestmentModel unchanged = stored(fixture, id);
        QCOMPARE(unchanged.currentValue(), 90.0);
        QCOMPARE(unchanged.updateTime().toIsoText(), longAgo.toIsoText());
    }
    // Still the four inserted rows, so the holding without id was not added by the sync.
    QCOMPARE(fixture.rows(QStringLiteral("investments")).size(), 4);

    // Looked up one after another: the quoted, the holding without id, the unknown code.
    QStringList targets;
    for (const auto &request : quotes.requests())
        targets.append(QString::fromLatin1(request.target).section(QStringLiteral("f_"), 1));
    // `110011` belongs to two holdings but appears once, which shows that the one without shares
    // was never looked up.
    QCOMPARE(targets, (QStringList{QStringLiteral("005827"), QStringLiteral("110011"), QStringLiteral("999999")}));
}

void InvestmentSyncTest::unreachableQuoteServiceWritesEveryHoldingBackUnchanged()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    InvestmentRepository repository(&fixture.client(), &fixture.store());
    quint16 closedPort;
    {
        // The server is destroyed at the end of this block. That leaves a port number on which
        // nothing listens, so connections to it are refused.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    const auto funds =
        FundApiService::withBaseAddresses({QStringLiteral("http://127.0.0.1:%1").arg(closedPort)}, QStringLiteral("r"));
    InvestmentSyncNotifier notifier(&repository, &funds);
    const qint64 a = insertHolding(fixture, holding(0, QStringLiteral("a"), QStringLiteral("005827"), 100));
    const qint64 b = insertHolding(fixture, holding(0, QStringLiteral("b"), QStringLiteral("110011"), 5));
    const QList<InvestmentModel> shown{stored(fixture, a), stored(fixture, b)};
    // Taken after the rows are inserted and read, so that what follows this count comes from the
    // sync.
    const qsizetype requestsBefore = fixture.proxy().requestLines().size();

    QVERIFY(!awaitFailure(notifier.syncAllNavs(shown)));

    QVERIFY(!notifier.syncing());
    // Copied before `stored` is called again, so that later reads cannot add lines. A failed
    // lookup still leads to one PATCH per holding, sent in list order.
    const QList<QByteArray> writes = fixture.proxy().requestLines().mid(requestsBefore);
    QCOMPARE(writes.size(), 2);
    QVERIFY(writes[0].startsWith("PATCH /rest/v1/investments?id=eq." + QByteArray::number(a)));
    QVERIFY(writes[1].startsWith("PATCH /rest/v1/investments?id=eq." + QByteArray::number(b)));
    for (const qint64 id : {a, b}) {
        QCOMPARE(stored(fixture, id).currentValue(), 90.0);
        // The write carries the old time, so a holding that got no new NAV does not look freshly
        // updated.
        QCOMPARE(stored(fixture, id).updateTime().toIsoText(), longAgo.toIsoText());
    }
}

void InvestmentSyncTest::failedWriteStopsTheSyncAndEndsTheFlag()
{
    LedgerFixture fixture(LedgerFixture::Route::ThroughProxy);
    InvestmentRepository repository(&fixture.client(), &fixture.store());
    // All three holdings share this one code, so every lookup would succeed and only the writes
    // can make a difference.
    LoopbackHttpServer quotes([](const auto &request) {
        return quoteFor({{QStringLiteral("005827"), QStringLiteral("2.0")}}, request);
    });
    const auto funds = FundApiService::withBaseAddresses({quotes.baseAddress()}, QStringLiteral("r"));
    InvestmentSyncNotifier notifier(&repository, &funds);
    QList<qint64> ids;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")})
        ids.append(insertHolding(fixture, holding(0, name, QStringLiteral("005827"), 10)));
    QList<InvestmentModel> shown;
    for (const qint64 id : ids)
        shown.append(stored(fixture, id));

    // The id is part of the request line, so the rule can drop the second holding's write and let
    // the first one through.
    const QByteArray secondWrite = "PATCH /rest/v1/investments?id=eq." + QByteArray::number(ids[1]);
    fixture.proxy().setRule([secondWrite](const QByteArray &line) {
        return line.startsWith(secondWrite) ? InterceptingProxy::Action::Drop : InterceptingProxy::Action::Forward;
    });
    bool syncingDuringSync = false;
    // Remembers whether the flag was ever up. It is down again when `awaitFailure` returns, so
    // reading it afterwards could not show that it had been set.
    connect(&notifier, &InvestmentSyncNotifier::syncingChanged, this,
            [&] { syncingDuringSync = syncingDuringSync || notifier.syncing(); });

    const auto error = awaitFailure(notifier.syncAllNavs(shown));
    fixture.proxy().setRule({});

    QVERIFY(error);
    QVERIFY(syncingDuringSync);
    QVERIFY(!notifier.syncing());
    // The first write went through: 2.0 × 10 = 20. The second was dropped, and the third keeps 90
    // because the sync stopped before it; had the sync gone on, it would be 20 too.
    QCOMPARE(stored(fixture, ids[0]).currentValue(), 20.0);
    QCOMPARE(stored(fixture, ids[1]).currentValue(), 90.0);
    QCOMPARE(stored(fixture, ids[2]).currentValue(), 90.0);
}

QTEST_GUILESS_MAIN(InvestmentSyncTest)
#include "tst_investment_sync.moc"
