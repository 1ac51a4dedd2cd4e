/*
 * Checks how a fund quote is read and fetched: the reply body through `parseFundQuote`, then whole
 * lookups of `FundApiService` against loopback peers. Quote texts are turned into GBK bytes by
 * `gbk` and served by handlers that return a `Reply`. The service asks its base addresses in order
 * until one gives a usable quote; if none does, the result is an empty optional and not an error.
 * The requests recorded by the peers show which addresses were asked.
 */
#include "features/investment/services/fund_api_service.h"

#include "await_result.h"
#include "loopback_http_server.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace std::chrono_literals;
using Reply = LoopbackHttpServer::Reply;

// Lets the optional be a column of the data table below. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<FundInfo>)
namespace {

// The GBK bytes of a test text: ASCII stays as it is, and the few Chinese words the tests use
// are written out byte by byte, so that the tests need no GBK encoder (Qt's needs ICU).
QByteArray gbk(const QString &text)
{
    static const std::pair<QString, QByteArray> words[] = {
        {QStringLiteral("华夏成长混合"), QByteArrayLiteral("\xBB\xAA\xCF\xC4\xB3\xC9\xB3\xA4\xBB\xEC\xBA\xCF")},
        {QStringLiteral("易方达蓝筹"), QByteArrayLiteral("\xD2\xD7\xB7\xBD\xB4\xEF\xC0\xB6\xB3\xEF")},
        {QStringLiteral("基金"), QByteArrayLiteral("\xBB\xF9\xBD\xF0")},
    };
    // Works on the UTF-8 bytes, replacing each listed word by its GBK form. A Chinese word that is
    // not in the table stays UTF-8, so add it there before using it in a test.
    QByteArray bytes = text.toUtf8();
    for (const auto &[word, gbkBytes] : words)
        bytes.replace(word.toUtf8(), gbkBytes);
    return bytes;
}

Reply quoteReply(const QString &text)
{
    return Reply{.body = gbk(text)};
}

const QString validQuote = QStringLiteral("var hq_str_f_000001=\"华夏成长混合,1.2340,3.4560,1.2000,2026-12-14\";");

} // namespace

class TestFundApiService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesQuoteBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<FundInfo>>("expected");

        const std::optional<FundInfo> none;
        QTest::newRow("typical reply") << gbk(validQuote) << std::optional(FundInfo{"华夏成长混合", 1.234});
        QTest::newRow("blanks around both fields")
            << gbk("x=\"  易方达蓝筹 ,\t 2.5 ,z\";") << std::optional(FundInfo{"易方达蓝筹", 2.5});
        QTest::newRow("exactly two fields") << gbk("\"A,0.9\"") << std::optional(FundInfo{"A", 0.9});
        QTest::newRow("negative and exponent NAV") << gbk("\"A,-1e-2\"") << std::optional(FundInfo{"A", -0.01});
        // The quoted part runs from the first to the last double quote: `a="B"C,1.5";` gives
        // `B"C,1.5`, so the name is `B"C`.
        QTest::newRow("quotes inside the quoted part: first to last")
            << gbk("a=\"B\"C,1.5\";") << std::optional(FundInfo{"B\"C", 1.5});
        QTest::newRow("empty quoted part") << gbk("var hq_str_f_1=\"\";") << none;
        // A single quote mark is both the first and the last one, so there is no part between
        // them.
        QTest::newRow("one double quote only") << gbk("var x=\"A,1.0;") << none;
        QTest::newRow("no double quote") << gbk("A,1.0") << none;
        QTest::newRow("empty body") << QByteArray() << none;
        QTest::newRow("one field") << gbk("\"A\"") << none;
        QTest::newRow("empty name") << gbk("\" ,1.0\"") << none;
        // `A,,1.0` splits into `A`, an empty field and `1.0`. If empty fields were skipped, 1.0
        // would wrongly be taken as the NAV.
        QTest::newRow("empty NAV keeps the field") << gbk("\"A,,1.0\"") << none;
        QTest::newRow("NAV not a number") << gbk("\"A,abc\"") << none;
        QTest::newRow("NAV is nan") << gbk("\"A,nan\"") << none;
        QTest::newRow("NAV is infinite") << gbk("\"A,inf\"") << none;
        QTest::newRow("NAV with trailing text") << gbk("\"A,1.2x\"") << none;
        // 0x81 opens a two-byte character, but 0x20 cannot be its second byte.
        QTest::newRow("invalid GBK byte pair") << QByteArray("\"A\x81\x20,1.0\"") << none;
        // The broken character comes after the closing quote and the quoted part alone would be
        // fine, so the whole body has to decode, not just the fields.
        QTest::newRow("truncated GBK character") << QByteArray("\"A,1.0\"\x81") << none;
    }

    void parsesQuoteBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<FundInfo>, expected);
        const auto result = parseFundQuote(body);
        // Comes first because the lines below dereference `result` whenever a quote is expected.
        QCOMPARE(result.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(result->name, expected->name);
            QCOMPARE(result->nav, expected->nav);
        }
    }

    // Random bodies made mostly of the characters the parser cares about: whatever comes in,
    // it returns, and anything it accepts is a usable quote. Well-formed random quotes read back.
    void parserSurvivesRandomBodies()
    {
        // A fixed seed gives the same bodies in every run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        // `QByteArrayLiteral` takes its length from the literal, so the zero byte at the end
        // belongs to the alphabet.
        const QByteArray alphabet = QByteArrayLiteral("\",,. \t\n-+e0123456789abcnNaifA\x81\xA1\xB0\xC4\xFF\x80\x00");
        for (int round = 0; round < 5000; ++round) {
            QByteArray body;
            // Gives 0 to 39 bytes, so empty bodies occur as well.
            const int length = random.bounded(40);
            // About one byte in four is arbitrary; the others come from the alphabet.
            for (int i = 0; i < length; ++i)
                body.append(random.bounded(4) == 0 ? char(random.bounded(256))
                                                   : alphabet.at(random.bounded(alphabet.size())));
            if (const auto info = parseFundQuote(body)) {
                QVERIFY(!info->name.isEmpty());
                QVERIFY(info->name == info->name.trimmed());
                QVERIFY(std::isfinite(info->nav));
            }

            const QString name = QStringLiteral("基金%1").arg(random.bounded(100000));
            // At most three decimals, so the text written with `'f', 3` loses nothing: 12345
            // becomes 12.345 and reads back as the same number.
            const double nav = random.bounded(100000) / 1000.0;
            const auto parsed = parseFundQuote(gbk(QStringLiteral("v=\" %1 , %2 ,x\";").arg(name).arg(nav, 0, 'f', 3)));
            QVERIFY(parsed.has_value());
            QCOMPARE(parsed->name, name);
            QCOMPARE(parsed->nav, nav);
        }
    }

    // The configured host is asked over https first. Against a plain-TCP peer the TLS handshake
    // fails, so the lookup falls back to http on the same host and succeeds there.
    void triesHttpsThenHttpOnTheConfiguredHost()
    {
        LoopbackHttpServer server([](const auto &) { return quoteReply(validQuote); });
        const FundApiService service(server.hostAndPort(), QStringLiteral("https://finance.example.cn"));

        const auto info = QCoro::waitFor(service.fetchFundInfo(QStringLiteral("000001")));

        QVERIFY(info.has_value());
        QCOMPARE(info->name, QStringLiteral("华夏成长混合"));
        QCOMPARE(info->nav, 1.234);
        // The first connection began with a TLS handshake, the second was plain. Only the second
        // got as far as an HTTP request, hence the single request below.
        QCOMPARE(server.tlsConnections(), QList<bool>({true, false}));
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/list=f_000001"));
        // The second constructor argument is sent as the `Referer` header.
        QCOMPARE(request.headers.value("referer"), QByteArray("https://finance.example.cn"));
        QVERIFY(request.body.isEmpty());
    }

    // Each kind of failed first attempt leads to the second address; if the second fails as
    // well, the result is none.
    void fallsBackToTheSecondAddress_data()
    {
        QTest::addColumn<Reply>("firstReply");
        // The body alone would parse, so this row fails unless the status is checked too.
        QTest::addRow("status 500 with a valid body") << Reply{.status = 500, .body = gbk(validQuote)};
        QTest::addRow("status 404") << Reply{.status = 404};
        QTest::addRow("status 204") << Reply{.status = 204};
        QTest::addRow("NAV not a number") << quoteReply("v=\"A,--\";");
        QTest::addRow("empty quoted part") << quoteReply("v=\"\";");
        QTest::addRow("stalls past the limit") << Reply{.stall = true};
        // The 67 bytes arrive one at a time, 40 ms apart, which takes over 2.6 seconds against a
        // limit of 300 ms. Data keeps coming, so the limit must cover the whole attempt and not
        // just the silence between bytes.
        QTest::addRow("body drips past the limit")
            << Reply{.body = gbk(validQuote), .chunkSize = 1, .chunkDelay = 40ms};
        QTest::addRow("not HTTP at all") << Reply{.raw = "garbage\r\n"};
        // Announces 500 bytes but delivers 6, so the transfer ends early.
        QTest::addRow("cut off mid-body") << Reply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nv=\"A,1"};
    }

    void fallsBackToTheSecondAddress()
    {
        QFETCH(Reply, firstReply);
        LoopbackHttpServer first([&](const auto &) { return firstReply; });
        LoopbackHttpServer second([](const auto &) { return quoteReply(validQuote); });
        // The short limit keeps the two stalling rows quick; the other rows fail without waiting
        // for it.
        const auto service = FundApiService::withBaseAddresses({first.baseAddress(), second.baseAddress()},
                                                               QStringLiteral("https://r.example"), 300ms);

        const auto info = QCoro::waitFor(service.fetchFundInfo(QStringLiteral("000001")));
        QVERIFY(info.has_value());
        QCOMPARE(info->name, QStringLiteral("华夏成长混合"));
        // Qt's HTTP layer may resend a GET on the same attempt when the peer closes without
        // a status line; the lookup itself still moves on to the second address exactly once.
        QVERIFY(!first.requests().isEmpty());
        QCOMPARE(second.requests().size(), 1);

        // From here on both peers fail in the same way, so no address is left that could give a
        // quote.
        second.setHandler([&](const auto &) { return firstReply; });
        QCOMPARE(QCoro::waitFor(service.fetchFundInfo(QStringLiteral("000001"))), std::nullopt);
        QCOMPARE(QCoro::waitFor(service.fetchFundNav(QStringLiteral("000001"))), std::nullopt);
    }

    void stopsAtTheFirstSuccess()
    {
        LoopbackHttpServer first([](const auto &) { return quoteReply("v=\"A,2.5\";"); });
        // Serves a different NAV, so an answer taken from the wrong peer would show as 9 and not
        // 2.5.
        LoopbackHttpServer second([](const auto &) { return quoteReply("v=\"B,9\";"); });
        const auto service =
            FundApiService::withBaseAddresses({first.baseAddress(), second.baseAddress()}, QStringLiteral("r"));

        QCOMPARE(QCoro::waitFor(service.fetchFundNav(QStringLiteral("1"))), std::optional(2.5));
        QCOMPARE(second.requests().size(), 0);
    }

    void unreachableHostsGiveNone()
    {
        quint16 closedPort;
        {
            LoopbackHttpServer gone;
            closedPort = gone.port();
        }
        // The same dead address is given twice, so the fallback attempt is refused as well.
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
        const auto service = FundApiService::withBaseAddresses({address, address}, QStringLiteral("r"));
        QCOMPARE(QCoro::waitFor(service.fetchFundInfo(QStringLiteral("000001"))), std::nullopt);
    }

    // A code with URL syntax in it stays inside the path segment.
    void codeCannotChangeTheRequestedResource()
    {
        LoopbackHttpServer server([](const auto &) { return quoteReply(validQuote); });
        const auto service = FundApiService::withBaseAddresses({server.baseAddress()}, QStringLiteral("r"));

        // Unescaped, the `/` would add a path segment, the `?` would start a query and the `#`
        // would cut off the rest. The slash must arrive as `%2F`, the question mark as `%3F` and
        // the hash as `%23`, while the dots may stay as they are.
        QCoro::waitFor(service.fetchFundInfo(QStringLiteral("../a?b=1#c d")));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/list=f_..%2Fa%3Fb%3D1%23c%20d"));
    }

    // The real per-attempt limit: a first peer that never answers is given up after about five
    // seconds and the second address still answers.
    void abandonsAStalledAttemptAfterFiveSeconds()
    {
        LoopbackHttpServer stalled([](const auto &) { return Reply{.stall = true}; });
        LoopbackHttpServer second([](const auto &) { return quoteReply(validQuote); });
        // No limit is passed, unlike in the fallback test, so the default one applies.
        const auto service =
            FundApiService::withBaseAddresses({stalled.baseAddress(), second.baseAddress()}, QStringLiteral("r"));

        QElapsedTimer clock;
        clock.start();
        const auto nav = QCoro::waitFor(service.fetchFundNav(QStringLiteral("000001")));
        QCOMPARE(nav, std::optional(1.234));
        // The bound lies a little under five seconds so that a timer firing slightly early still
        // passes. The elapsed milliseconds are printed on failure.
        QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
    }
};

// Provides a `QCoreApplication` without a GUI, whose event loop the sockets and the waiting
// coroutines need.
QTEST_GUILESS_MAIN(TestFundApiService)
#include "tst_fund_api_service.moc"
