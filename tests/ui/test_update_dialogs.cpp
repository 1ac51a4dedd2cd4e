#include "qml_harness.h"

#include "await_result.h"
#include "core/backend/backend_client.h"
#include "loopback_http_server.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Reply = LoopbackHttpServer::Reply;

// The update check attached to the main layout, against an update server on loopback that
// publishes a build far above the program's.
class TestUpdateDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request &request) {
            if (request.target.startsWith("/version.json"))
                return Reply{.body = R"({"buildNumber": 999999, "version": "2.0.0",
                                         "updateMessage": "修复若干问题", "downloadUrl": "x"})"};
            if (request.target.startsWith("/Pennyloft_"))
                return Reply{.stall = true};
            return Reply{.status = 404};
        });
        h = std::make_unique<QmlHarness>();
        h->updateServer = server->baseAddress();
        h->updatePublicKey = QString(64, u'7'); // the archive never arrives to be checked against it
        QVERIFY(h->start());
    }
    void cleanup()
    {
        h.reset();
        server.reset();
    }

    void laterClosesTheOfferAndAsksAgainNextTime()
    {
        QVERIFY(h->signUp(u"u1@example.com"_s, u"secret-123"_s));
        QQuickItem *title = h->waitFor(u"updateDialogTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), u"发现新版本 V2.0.0 (Build 999999)! 🎉"_s);
        QCOMPARE(h->find(u"updateDialogMessage"_s)->property("text").toString(), u"修复若干问题"_s);

        QVERIFY(h->click(u"updateLaterButton"_s));
        QVERIFY(h->waitUntil([this] { return !h->find(u"updateDialogTitle"_s); }));
        QTest::qWait(100);
        QVERIFY(!h->find(u"updateProgressDialog"_s));

        // Signing out and in again makes a new main layout, which asks again.
        QVERIFY(!awaitFailure(h->root().client()->auth().signOut()));
        QTRY_COMPARE(h->location(), u"/login"_s);
        QVERIFY(h->signUp(u"u2@example.com"_s, u"secret-123"_s));
        QVERIFY(h->waitFor(u"updateDialogTitle"_s));
        QCOMPARE(manifestRequests(), 2);
    }

    void upgradeShowsTheDownloadProgress()
    {
        QVERIFY(h->signUp(u"u3@example.com"_s, u"secret-123"_s));
        QVERIFY(h->waitFor(u"updateDialogTitle"_s));
        QVERIFY(h->click(u"updateNowButton"_s));

        QQuickItem *progress = h->waitFor(u"updateProgressText"_s);
        QVERIFY(progress);
        QCOMPARE(progress->property("text").toString(), u"0.0%"_s);
        QVERIFY(h->waitUntil([this] { return !h->find(u"updateDialogTitle"_s); }));
        QVERIFY(h->waitUntil([this] {
            for (const auto &request : server->requests()) {
                if (request.target.startsWith("/Pennyloft_"))
                    return true;
            }
            return false;
        }));
    }

private:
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
#include "test_update_dialogs.moc"
