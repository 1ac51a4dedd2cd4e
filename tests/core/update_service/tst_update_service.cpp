// UpdateService against an update server on loopback: the check, the offer, the download with
// its progress, the reuse of an earlier download and the signature check, up to the hand-over
// to the replacement script.
#include "core/update_service/release_signature.h"
#include "core/update_service/update_installer.h"
#include "core/update_service/update_script.h"
#include "core/update_service/update_service.h"

#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackHttpServer::Reply;

// Lets optional replies be stored in test data columns and fetched again by type.
Q_DECLARE_METATYPE(std::optional<LoopbackHttpServer::Reply>)

namespace {

// Stands in for the dialogs: it answers at once, without suspending, and records offers and
// progress calls in the order they arrive, so that a test can compare the whole sequence
// afterwards.
class FakePresenter : public UpdatePresenter
{
public:
    // Declines by default; Rig sets it to true, and tests of a refusal set it back.
    bool answer = false;
    QList<UpdateOffer> offers;
    QStringList events; // "open", "close"
    QList<double> fractions;
    QStringList progressTexts;

    QCoro::Task<bool> askToUpdate(UpdateOffer offer) override
    {
        offers.append(offer);
        co_return answer;
    }
    void openProgress() override { events.append(QStringLiteral("open")); }
    void setProgress(double fraction, const QString &text) override
    {
        fractions.append(fraction);
        progressTexts.append(text);
    }
    void closeProgress() override { events.append(QStringLiteral("close")); }
};

// Counts and records the hand-over instead of acting on it. No script runs and the test process
// goes on after quit(), which lets one test go through several updates.
class FakeInstaller : public UpdateInstaller
{
public:
    QStringList startedScripts;
    int quits = 0;

    void startScript(const QString &scriptPath) override { startedScripts.append(scriptPath); }
    void quit() override { ++quits; }
};

// The one argument fills both places marked %1, so build 13 is published as version "2.0.13".
QByteArray manifest(int build)
{
    return QStringLiteral(R"({"buildNumber": %1, "version": "2.0.%1", "updateMessage": "更快", "downloadUrl": "x"})")
        .arg(build)
        .toUtf8();
}

QByteArray archiveBytes()
{
    QByteArray bytes;
    // 300000 bytes served in pieces of 32768 make ten pieces, which at 40 ms each give the roughly
    // 400 ms that makeRig() counts on. The content is the same in each run and can be compared
    // byte for byte.
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

// The path without its "?t=<milliseconds>" suffix; fails the test when the suffix is missing.
QByteArray pathOf(const QByteArray &target)
{
    // Thirteen digits are what milliseconds since the epoch take at present.
    static const QRegularExpression stamped(QStringLiteral("^(/[^?]+)\\?t=\\d{13}$"));
    const auto match = stamped.match(QString::fromLatin1(target));
    // An unstamped target gets a prefix that fits none of the served paths. The server then
    // answers 404, and the comparison of the recorded paths shows the target.
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("unstamped:" + target);
}

} // namespace

// The temporary folder, the key pair and the archive are shared by all tests of the class, while
// the server, the fakes and the service are made anew in a Rig for each test. What one test leaves
// in the folder would reach the next, which is why init() empties it.
class TestUpdateService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    ReleaseSignature::KeyPair m_keys = ReleaseSignature::generateKeyPair();
    QByteArray m_archive = archiveBytes();

    // The update server publishing release 13 (manifest, archive, signature, each replaceable),
    // a program of build 12 whose user answers "立即升级", and the service between them.
    struct Rig
    {
        // The request handler reads this and the other reply fields when a request arrives, so a
        // test may change them after makeRig() and between checks.
        QByteArray manifestBody;
        int manifestStatus = 200;
        Reply archiveReply;
        Reply signatureReply;
        // Paths in order of arrival, without their time stamps; tests compare the whole list, so
        // an extra request fails them too.
        QList<QByteArray> paths;
        // Declared after the fields its handler uses, so they are constructed before it and
        // destroyed after it.
        LoopbackHttpServer http;
        FakeInstaller installer;
        FakePresenter presenter;
        UpdateSettings settings;
        UpdateEnvironment environment;
        // Declared last and therefore destroyed first, while the installer it was given still
        // exists.
        std::unique_ptr<UpdateService> service;

        // The handler captures this, so a Rig must stay at its address; makeRig() keeps it on the
        // heap for that reason.
        Rig()
            : http([this](const LoopbackHttpServer::Request &request) {
                const QByteArray path = pathOf(request.target);
                paths.append(path);
                if (path == "/version.json")
                    return Reply{.status = manifestStatus, .body = manifestBody};
                if (path == "/" + UpdateService::archiveName().toLatin1())
                    return archiveReply;
                if (path == "/" + UpdateService::archiveName().toLatin1() + ".sig")
                    return signatureReply;
                return Reply{.status = 404};
            })
        {
            presenter.answer = true;
        }

        // Runs one check; the service is made on the first one from the settings as they are then.
        void check(UpdatePresenter *shownPresenter)
        {
            // Later checks use the same service. Changes to settings or environment therefore have
            // to be made before the first check.
            if (!service)
                service = std::make_unique<UpdateService>(settings, environment, installer);
            // Runs an event loop until the coroutine has ended, so the lines after check() see the
            // final state.
            QCoro::waitFor(service->checkForUpdates(shownPresenter));
        }
        void check() { check(&presenter); }
    };

    // Signs the untouched archive together with its published name and a build number, then
    // encodes the result as the server would publish it: base64 with a line end. Build and key are
    // parameters so that tests can produce signatures that do not fit.
    QByteArray signatureText(int build, const QByteArray &secretKey) const
    {
        QFile file(m_temp.filePath(QStringLiteral("to-sign")));
        file.open(QIODevice::WriteOnly);
        file.write(m_archive);
        // Closing writes out buffered bytes; sign() reads the file by name and would otherwise
        // miss them.
        file.close();
        return ReleaseSignature::sign(file.fileName(), UpdateService::archiveName(), build, secretKey).toBase64() +
            "\n";
    }

    std::unique_ptr<Rig> makeRig() const
    {
        auto rig = std::make_unique<Rig>();
        rig->manifestBody = manifest(13);
        // Dripped over about 400 ms, since Qt reports progress at most every 100 ms.
        rig->archiveReply = Reply{.body = m_archive, .chunkSize = 32768, .chunkDelay = std::chrono::milliseconds(40)};
        rig->signatureReply = Reply{.body = signatureText(13, m_keys.secretKey)};
        // The public key belongs to the secret key used for the signature above, so an unchanged
        // rig passes the check.
        rig->settings = {rig->http.baseAddress(), m_keys.publicKey};
        // Build 12 is one below the published 13. The process id 777 merely ends up in the script
        // text, which FakeInstaller does not run.
        rig->environment = {QStringLiteral("12"), m_temp.path(), QStringLiteral("/opt/pennyloft/pennyloft"), 777};
        return rig;
    }

    static QByteArray archivePath() { return "/" + UpdateService::archiveName().toLatin1(); }

private Q_SLOTS:
    void init()
    {
        // Every console line a test expects is declared with ignoreMessage; any other fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // This runs before each test and each data row. An archive left by an earlier one would be
        // reused, and the expected download request would be missing.
        for (const QString &name : QDir(m_temp.path()).entryList(QDir::Files))
            QFile::remove(m_temp.filePath(name));
    }

    void checkDecidesWhetherToOffer_data()
    {
        QTest::addColumn<QString>("programBuild");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedTitle"); // empty: no dialog
        QTest::addColumn<QString>("expectedLog"); // empty: no console line

        QTest::newRow("same build") << "12" << 200 << manifest(12) << ""
                                    << "";
        QTest::newRow("newer build") << "12" << 200 << manifest(13) << "发现新版本 V2.0.13 (Build 13)! 🎉"
                                     << "";
        // "local" counts as build 0, so even release 1 is newer and is offered.
        QTest::newRow("unreadable own build compares as 0")
            << "local" << 200 << manifest(1) << "发现新版本 V2.0.1 (Build 1)! 🎉"
            << "";
        // The body announces build 13, yet nothing is offered or logged: the status decides before
        // the body counts.
        QTest::newRow("status other than 200 is silent") << "12" << 503 << manifest(13) << ""
                                                         << "";
        // The text "13" is not converted to a number; the manifest is refused, and the log line
        // names the member.
        QTest::newRow("build number as text")
            << "12" << 200
            << QByteArray(R"({"buildNumber": "13", "version": "v", "updateMessage": "m", "downloadUrl": "u"})") << ""
            << "^检查更新失败: .*buildNumber";
        QTest::newRow("not JSON") << "12" << 200 << QByteArray("<html>") << ""
                                  << "^检查更新失败: ";
    }

    void checkDecidesWhetherToOffer()
    {
        QFETCH(QString, programBuild);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedLog);

        auto rig = makeRig();
        rig->environment.programBuild = programBuild;
        rig->manifestStatus = status;
        rig->manifestBody = body;
        // Declining ends the flow after the offer, so the manifest is the one path requested in
        // all rows.
        rig->presenter.answer = false;
        // The expected line has to be declared before the check. It then no longer counts as an
        // unexpected warning, and the test also fails if the line does not appear.
        if (!expectedLog.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(expectedLog));

        rig->check();

        QCOMPARE(rig->paths, QList<QByteArray>{"/version.json"});
        QCOMPARE(rig->presenter.offers.size(), expectedTitle.isEmpty() ? 0 : 1);
        if (!expectedTitle.isEmpty()) {
            QCOMPARE(rig->presenter.offers.first().dialogTitle(), expectedTitle);
            QCOMPARE(rig->presenter.offers.first().updateMessage, QStringLiteral("更快"));
        }
    }

    void unreachableServerIsLoggedOnly()
    {
        auto rig = makeRig();
        {
            // The inner scope destroys this server right away, which leaves an address where
            // nothing listens any more.
            LoopbackHttpServer gone;
            rig->settings.serverUrl = gone.baseAddress();
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^检查更新失败: ")));
        rig->check();
        QVERIFY(rig->presenter.offers.isEmpty());
    }

    // "稍后提示": nothing is downloaded or stored, and the next check offers the update again.
    void laterDownloadsNothingAndAsksAgain()
    {
        auto rig = makeRig();
        rig->presenter.answer = false;

        rig->check();
        rig->check();

        // The second offer comes from the same service object, so a refusal must not be remembered
        // there.
        QCOMPARE(rig->presenter.offers.size(), 2);
        QCOMPARE(rig->paths, (QList<QByteArray>{"/version.json", "/version.json"}));
        QVERIFY(rig->presenter.events.isEmpty());
        QVERIFY(rig->installer.startedScripts.isEmpty());
    }

    // Without the signing key nothing could be verified: no request, no offer, one line.
    void noCheckWithoutASigningKey()
    {
        auto rig = makeRig();
        rig->settings.publicKey.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^检查更新已跳过: .*update_public_key")));
        rig->check();
        QVERIFY(rig->paths.isEmpty());
        QVERIFY(rig->presenter.offers.isEmpty());
    }

    // With no main layout any more, no dialog opens and nothing is downloaded.
    void noDialogWithoutTheLayout()
    {
        auto rig = makeRig();
        // Build 13 is newer than 12, so the flow gets as far as the offer and stops there for want
        // of a presenter.
        rig->check(nullptr);
        QCOMPARE(rig->paths, QList<QByteArray>{"/version.json"});
    }

    // Follows one accepted update from end to end: requests in order, progress from 0.0% to
    // 100.0%, the stored archive, the script and finally the hand-over. The other tests each vary
    // one step of this path.
    void upgradeDownloadsVerifiesAndHandsOver()
    {
        auto rig = makeRig();
        rig->check();

        QCOMPARE(rig->paths, (QList<QByteArray>{"/version.json", archivePath(), archivePath() + ".sig"}));
        const FakePresenter &presenter = rig->presenter;
        QCOMPARE(presenter.events, (QStringList{"open", "close"}));
        QCOMPARE(presenter.progressTexts.first(), QStringLiteral("0.0%"));
        QCOMPARE(presenter.progressTexts.last(), QStringLiteral("100.0%"));
        // A value strictly between 0 and 1 shows that progress is reported during the transfer and
        // not just at its ends. It depends on the archive arriving slowly.
        QVERIFY(std::any_of(presenter.fractions.begin(), presenter.fractions.end(),
                            [](double fraction) { return fraction > 0.0 && fraction < 1.0; }));
        QVERIFY(std::is_sorted(presenter.fractions.begin(), presenter.fractions.end()));

        const UpdateService &service = *rig->service;
        QFile archive(service.localArchivePath(13));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), m_archive);
        // The download uses a name ending in ".part", which must be gone once the archive is
        // complete.
        QVERIFY(!QFile::exists(service.localArchivePath(13) + ".part"));

#ifndef Q_OS_WIN
        const auto ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        // On Unix, Qt reports a file's rights both for the owner and for the current user, so a
        // file readable and writable by its owner alone has all four flags. Comparing for equality
        // rules out rights for group and others.
        QCOMPARE(QFileInfo(service.localArchivePath(13)).permissions(), ownerOnly);
        QCOMPARE(QFileInfo(service.scriptPath()).permissions(), ownerOnly);
#endif
        QFile script(service.scriptPath());
        QVERIFY(script.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
        QCOMPARE(QString::fromUtf8(script.readAll()),
                 windowsUpdateScript(QStringLiteral("/opt/pennyloft/pennyloft"), service.localArchivePath(13)));
#else
        QCOMPARE(QString::fromUtf8(script.readAll()),
                 linuxUpdateScript(QStringLiteral("/opt/pennyloft/pennyloft"), service.localArchivePath(13), 777));
#endif
        // The service passes on the path of the script it has just written, and asks to quit once.
        QCOMPARE(rig->installer.startedScripts, QStringList{service.scriptPath()});
        QCOMPARE(rig->installer.quits, 1);
    }

    // A second attempt for the same build uses the archive already downloaded (checked again).
    void secondAttemptReusesTheDownload()
    {
        auto rig = makeRig();
        rig->check();
        // The first check has stored the archive. Clearing the list leaves the requests of the
        // second check alone.
        rig->paths.clear();
        rig->check();

        // The archive is missing from the list, but the signature is fetched again, since the
        // stored file is verified anew before each hand-over.
        QCOMPARE(rig->paths, (QList<QByteArray>{"/version.json", archivePath() + ".sig"}));
        QCOMPARE(rig->installer.quits, 2);
    }

    void unknownSizeKeepsProgressAtZero()
    {
        auto rig = makeRig();
        // Without an announced length the total is unknown during the transfer, so no fraction can
        // be formed.
        rig->archiveReply.announceLength = false;

        rig->check();

        // Qt reports the finished size once at the end; until then the progress stays at 0.0%.
        QStringList texts = rig->presenter.progressTexts;
        // The closing 100.0% is removed if another text remains. Were it the sole report, it would
        // stay and fail the comparison below.
        if (texts.size() > 1 && texts.last() == QLatin1String("100.0%"))
            texts.removeLast();
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts, QStringList(texts.size(), QStringLiteral("0.0%")));
        QCOMPARE(rig->installer.quits, 1);
    }

    // An archive that fails its check is deleted and the update ends; the program keeps running.
    void rejectsArchivesThatFailTheCheck_data()
    {
        QTest::addColumn<int>("signedBuild");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<QByteArray>("signatureText"); // replaces the signature when set

        QTest::newRow("signed by another key") << 13 << true << false << QByteArray();
        // The bytes and the key are right, but the signature covers the build number as well, so
        // one made for build 12 does not pass for 13.
        QTest::newRow("signed for an older build") << 12 << false << false << QByteArray();
        QTest::newRow("archive altered in transit") << 13 << false << true << QByteArray();
        QTest::newRow("signature not base64") << 13 << false << false << QByteArray("<html>not found</html>");
        // Valid base64, but four characters give just three bytes, so the length has to be checked
        // after decoding.
        QTest::newRow("signature too short") << 13 << false << false << QByteArray("AAAA");
    }

    void rejectsArchivesThatFailTheCheck()
    {
        QFETCH(int, signedBuild);
        QFETCH(bool, otherKey);
        QFETCH(bool, tamper);
        QFETCH(QByteArray, signatureText);

        auto rig = makeRig();
        // A text in the row replaces the signature; otherwise one is made here. The this-> is
        // needed because the fetched variable hides the method of the same name.
        rig->signatureReply.body = !signatureText.isEmpty()
            ? signatureText
            : this->signatureText(signedBuild,
                                  otherKey ? ReleaseSignature::generateKeyPair().secretKey : m_keys.secretKey);
        // Flips a single bit and keeps the size, while the signature still belongs to the
        // unaltered archive. A comparison of lengths would not notice it.
        if (tamper)
            rig->archiveReply.body[1000] = char(rig->archiveReply.body[1000] ^ 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^下载失败: .*signature")));

        rig->check();

        // Deleting the archive matters for the next attempt, which would otherwise find the
        // rejected file and reuse it.
        QVERIFY(!QFile::exists(rig->service->localArchivePath(13)));
        QVERIFY(!QFile::exists(rig->service->scriptPath()));
        QCOMPARE(rig->presenter.events, (QStringList{"open", "close"}));
        QVERIFY(rig->installer.startedScripts.isEmpty());
        QCOMPARE(rig->installer.quits, 0);
    }

    // Failures before the archive could be checked: the progress closes, one console line,
    // no script; a complete archive stays for the next attempt, a partial one does not.
    void downloadFailuresLeaveTheProgramRunning_data()
    {
        QTest::addColumn<std::optional<Reply>>("archiveReply");
        QTest::addColumn<std::optional<Reply>>("signatureReply");
        QTest::addColumn<bool>("archiveKept");
        QTest::addColumn<QString>("expectedLog");

        // An empty optional stands for "leave the rig's good reply in place".
        const std::optional<Reply> served;
        QTest::newRow("archive missing on the server")
            << std::optional(Reply{.status = 404}) << served << false << "^下载失败: .*HTTP status 404";
        // The header promises 900000 bytes and 1000 follow. Which of the two messages appears
        // depends on how the broken connection is reported.
        QTest::newRow("connection cut mid-download")
            << std::optional(
                   Reply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 900000\r\n\r\n" + archiveBytes().left(1000)})
            << served << false << "^下载失败: (Connection reset by peer|The download broke off)";
        // The archive arrived whole and was not found bad, merely not checked yet, so it is kept
        // and a later attempt needs just the signature.
        QTest::newRow("signature missing on the server") << served << std::optional(Reply{.status = 404}) << true
                                                         << "^下载失败: .*sig answered with HTTP status 404";
    }

    void downloadFailuresLeaveTheProgramRunning()
    {
        QFETCH(std::optional<Reply>, archiveReply);
        QFETCH(std::optional<Reply>, signatureReply);
        QFETCH(bool, archiveKept);
        QFETCH(QString, expectedLog);

        auto rig = makeRig();
        rig->archiveReply = archiveReply.value_or(rig->archiveReply);
        rig->signatureReply = signatureReply.value_or(rig->signatureReply);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(expectedLog));

        rig->check();

        QCOMPARE(rig->presenter.events, (QStringList{"open", "close"}));
        QCOMPARE(QFile::exists(rig->service->localArchivePath(13)), archiveKept);
        // The partial file must go in each case, whether the archive itself is kept or not.
        QVERIFY(!QFile::exists(rig->service->localArchivePath(13) + ".part"));
        QVERIFY(!QFile::exists(rig->service->scriptPath()));
        QCOMPARE(rig->installer.quits, 0);
    }
};

// Creates a core application without a GUI: network requests and timers need its event loop, but
// no window is shown.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
