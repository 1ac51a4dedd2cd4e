/*
 * Runs the app against a small local update server and checks the offer it shows after sign-up.
 * The server publishes a much higher build number and leaves the archive download hanging, so the
 * tests can look at the offer and at a download in progress. Each test signs up itself, because
 * reaching the main layout is what starts the check. The requests recorded by the server show what
 * the app really asked for.
 */
#include "qml_harness.h"

#include "await_result.h"
#include "core/backend/backend_client.h"
#include "loopback_http_server.h"

#include <QTest>

using Reply = LoopbackHttpServer::Reply;

// The update check attached to the main layout, against an update server on loopback that
// publishes a build far above the program's.
class TestUpdateDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Paths are matched by their beginning because the manifest request carries a query after
        // its name.
        server = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request &request) {
            if (request.target.startsWith("/version.json"))
                return Reply{.body = R"({"buildNumber": 999999, "version": "2.0.0",
                                         "updateMessage": "修复若干问题", "downloadUrl": "x"})"};
            // The reply stalls, so the progress stays at 0.0% and can be read without a race.
            if (request.target.startsWith("/Pennyloft_"))
                return Reply{.stall = true};
            return Reply{.status = 404};
        });
        h = std::make_unique<QmlHarness>();
        // The address must be set before start(), and is known only once the server exists.
        h->updateServer = server->baseAddress();
        h->updatePublicKey = QString(64, u'7'); // the archive never arrives to be checked against it
        QVERIFY(h->start());
    }
    void cleanup()
    {
        // The app goes first, while the server it may still be downloading from is alive.
        h.reset();
        server.reset();
    }

    void laterClosesTheOfferAndAsksAgainNextTime()
    {
        QVERIFY(h->signUp(QStringLiteral("u1@example.com"), QStringLiteral("secret-123")));
        QQuickItem *title = h->waitFor(QStringLiteral("updateDialogTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("发现新版本 V2.0.0 (Build 999999)! 🎉"));
        QCOMPARE(h->find(QStringLiteral("updateDialogMessage"))->property("text").toString(),
                 QStringLiteral("修复若干问题"));

        QVERIFY(h->click(QStringLiteral("updateLaterButton")));
        QVERIFY(h->waitUntil([this] { return !h->find(QStringLiteral("updateDialogTitle")); }));
        // Gives a progress dialog the time to appear before its absence is checked.
        QTest::qWait(100);
        QVERIFY(!h->find(QStringLiteral("updateProgressDialog")));

        // Signing out and in again makes a new main layout, which asks again.
        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
        QVERIFY(h->signUp(QStringLiteral("u2@example.com"), QStringLiteral("secret-123")));
        QVERIFY(h->waitFor(QStringLiteral("updateDialogTitle")));
        // One request for each of the two main layouts.
        QCOMPARE(manifestRequests(), 2);
    }

    void upgradeShowsTheDownloadProgress()
    {
        QVERIFY(h->signUp(QStringLiteral("u3@example.com"), QStringLiteral("secret-123")));
        QVERIFY(h->waitFor(QStringLiteral("updateDialogTitle")));
        QVERIFY(h->click(QStringLiteral("updateNowButton")));

        QQuickItem *progress = h->waitFor(QStringLiteral("updateProgressText"));
        QVERIFY(progress);
        QCOMPARE(progress->property("text").toString(), QStringLiteral("0.0%"));
        QVERIFY(h->waitUntil([this] { return !h->find(QStringLiteral("updateDialogTitle")); }));
        // The request may arrive after the progress text is shown, so the server's record is
        // polled.
        QVERIFY(h->waitUntil([this] {
            for (const auto &request : server->requests()) {
                if (request.target.startsWith("/Pennyloft_"))
                    return true;
            }
            return false;
        }));
    }

private:
    // Counts manifest requests that carry the t parameter; one without it would be missed and fail
    // the count.
    int manifestRequests() const
    {
        int count = 0;
        for (const auto &request : server->requests())
            count += request.target.startsWith("/version.json?t=") ? 1 : 0;
        return count;
    }

    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<QmlHarness> h;
};

QTEST_MAIN(TestUpdateDialogs)
#include "tst_update_dialogs.moc"
