// The pure parts of the update: build numbers, the manifest, dialog and progress texts and
// the replacement scripts (the shell script is also run for real on Linux).
#include "core/update_service/update_manifest.h"
#include "core/update_service/update_script.h"
#include "core/update_service/update_service.h"

#include "core/errors/app_error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Lets the optional offer be stored in a test data column and fetched again by type.
Q_DECLARE_METATYPE(std::optional<UpdateOffer>)

class TestUpdateTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheProgramBuildNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("blanks around") << " 7 " << 7;
        // Unusable text gives 0 instead of an error. Since 0 is below each published build used
        // here, such a program is still offered updates.
        QTest::newRow("not a number counts as 0") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // The text is refused as a whole: "1.5" gives 0, not the leading 1.
        QTest::newRow("decimal fraction") << "1.5" << 0;
        // Numbers are read as decimal, without regard to a prefix such as "0x".
        QTest::newRow("hexadecimal") << "0x1F" << 0;
        // The value exceeds 2147483647, the largest 32-bit int, and gives 0 rather than a clamped
        // or wrapped number.
        QTest::newRow("too large for an integer") << "99999999999" << 0;
    }

    void readsTheProgramBuildNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(parseBuildNumber(text), expected);
    }

    // Each row has one of three outcomes: an offer, no offer, or an error. The last two both have
    // an empty expected offer, so the fails column tells them apart.
    void readsTheManifest_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("programBuild");
        QTest::addColumn<std::optional<UpdateOffer>>("expected"); // nothing offered
        QTest::addColumn<bool>("fails");

        // In this raw string "\n" is a JSON escape of two characters, while in the expected offer
        // it is a real line break. The row thus also checks that the message is unescaped.
        const QByteArray valid =
            R"({"buildNumber": 13, "version": "1.3.0", "updateMessage": "修复\n若干问题", "downloadUrl": "x"})";
        const std::optional<UpdateOffer> offer13 = UpdateOffer{"1.3.0", 13, "修复\n若干问题"};
        const std::optional<UpdateOffer> none;
        QTest::newRow("newer build is offered") << valid << 12 << offer13 << false;
        QTest::newRow("same build") << valid << 13 << none << false;
        QTest::newRow("older build") << valid << 14 << none << false;
        QTest::newRow("unreadable program build counts as 0") << valid << parseBuildNumber("dev") << offer13 << false;
        QTest::newRow("build number as text")
            << QByteArray(R"({"buildNumber": "13", "version": "1", "updateMessage": "", "downloadUrl": ""})") << 12
            << none << true;
        // 13.5 is refused and not cut to 13, which would have been a newer build.
        QTest::newRow("build number with a fraction")
            << QByteArray(R"({"buildNumber": 13.5, "version": "1", "updateMessage": "", "downloadUrl": ""})") << 12
            << none << true;
        // JSON numbers are doubles, so 1e12 is a whole number there, but it does not fit an int
        // and must be refused before conversion.
        QTest::newRow("build number beyond an integer")
            << QByteArray(R"({"buildNumber": 1e12, "version": "1", "updateMessage": "", "downloadUrl": ""})") << 12
            << none << true;
        QTest::newRow("build number missing")
            << QByteArray(R"({"version": "1", "updateMessage": "", "downloadUrl": ""})") << 12 << none << true;
        QTest::newRow("version missing") << QByteArray(R"({"buildNumber": 13, "updateMessage": "", "downloadUrl": ""})")
                                         << 12 << none << true;
        QTest::newRow("message not text")
            << QByteArray(R"({"buildNumber": 13, "version": "1", "updateMessage": 5, "downloadUrl": ""})") << 12 << none
            << true;
        // None of the expected offers carries the address, yet a newer manifest must still hold it
        // as text.
        QTest::newRow("download address null")
            << QByteArray(R"({"buildNumber": 13, "version": "1", "updateMessage": "", "downloadUrl": null})") << 12
            << none << true;
        // Build 12 against 12 ends the reading before the other members are looked at. An
        // incomplete manifest is therefore an error just when its build is newer.
        QTest::newRow("other members unchecked when not newer")
            << QByteArray(R"({"buildNumber": 12})") << 12 << none << false;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << 12 << none << true;
        // Valid JSON, but the top level has to be an object.
        QTest::newRow("JSON array") << QByteArray("[13]") << 12 << none << true;
        QTest::newRow("empty body") << QByteArray() << 12 << none << true;
    }

    void readsTheManifest()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, programBuild);
        QFETCH(std::optional<UpdateOffer>, expected);
        QFETCH(bool, fails);
        try {
            const auto offer = parseUpdateManifest(body, programBuild);
            // A failing QVERIFY2 returns from the function and does not throw, so the handler
            // below does not swallow it.
            QVERIFY2(!fails, "expected an error");
            // Checked before the members are compared: if an offer is expected, the accesses below
            // are valid from here on.
            QCOMPARE(offer.has_value(), expected.has_value());
            if (expected) {
                QCOMPARE(offer->version, expected->version);
                QCOMPARE(offer->buildNumber, expected->buildNumber);
                QCOMPARE(offer->updateMessage, expected->updateMessage);
            }
        } catch (const AppError &error) {
            // An error in a row that expects none is reported with the error's own message.
            QVERIFY2(fails, qPrintable(error.message()));
            QCOMPARE(error.kind(), AppError::Kind::Format);
        }
    }

    // Damaged manifests: random edits of a valid one and random member values. Every outcome
    // is an offer, nothing or an AppError; an offer always carries a newer build.
    void manifestParserSurvivesDamagedInput()
    {
        const QByteArray valid =
            R"({"buildNumber": 13, "version": "1.3.0", "updateMessage": "新", "downloadUrl": "u"})";
        // Mixes the one fitting build number with negative, fractional and huge numbers, wrong
        // types and a string of unpaired surrogates, which has no valid UTF-8 form.
        const QList<QJsonValue> values{QJsonValue(13),
                                       QJsonValue(-1),
                                       QJsonValue(2.5),
                                       QJsonValue(1e300),
                                       QJsonValue("13"),
                                       QJsonValue(true),
                                       QJsonValue(QJsonValue::Null),
                                       QJsonValue(QJsonObject{}),
                                       QJsonValue(QString(3, QChar(0xD800)))};
        // The fixed seed gives the same sequence of inputs in each run, so a failing round can be
        // repeated.
        QRandomGenerator random(1215);
        for (int round = 0; round < 4000; ++round) {
            QByteArray body = valid;
            // The upper bound is exclusive, so a body gets one to five edits.
            for (int edit = random.bounded(1, 6); edit > 0; --edit) {
                // The position may equal the size: an insertion then appends and a removal does
                // nothing, but overwriting needs the bounds check below.
                const int at = random.bounded(body.size() + 1);
                switch (random.bounded(3)) {
                case 0:
                    body.insert(at, char(random.bounded(256)));
                    break;
                case 1:
                    body.remove(at, 1);
                    break;
                default:
                    if (at < body.size())
                        body[at] = char(random.bounded(256));
                }
            }
            // Odd rounds drop the edited text and use well-formed JSON with random values, which
            // gets past the JSON parser and tests the checks of the single members.
            if (round % 2) {
                QJsonObject object;
                for (const char *member : {"buildNumber", "version", "updateMessage", "downloadUrl"}) {
                    // A draw of 0 out of 0 to 4 leaves the member out, so about one in five is
                    // missing.
                    if (random.bounded(5))
                        object.insert(QLatin1String(member), values.at(random.bounded(values.size())));
                }
                body = QJsonDocument(object).toJson();
            }
            try {
                // A refusal as AppError is an accepted outcome. Another type of exception would
                // leave the function and fail the test.
                if (const auto offer = parseUpdateManifest(body, 12))
                    QVERIFY(offer->buildNumber > 12);
            } catch (const AppError &) {}
        }
    }

    void formsDialogAndProgressTexts()
    {
        QCOMPARE((UpdateOffer{"1.3.0", 13, ""}).dialogTitle(), QStringLiteral("发现新版本 V1.3.0 (Build 13)! 🎉"));
        QCOMPARE(UpdateService::progressText(0.0), QStringLiteral("0.0%"));
        QCOMPARE(UpdateService::progressText(0.425), QStringLiteral("42.5%"));
        // 99.999 is rounded to one decimal, so 100.0% can be shown slightly before the end.
        QCOMPARE(UpdateService::progressText(0.99999), QStringLiteral("100.0%"));
        QCOMPARE(UpdateService::progressText(1.0), QStringLiteral("100.0%"));
    }

    void writesTheWindowsScript_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");

        // The target folder for tar and the process name for taskkill are both derived from the
        // executable's path. The expected text switches the console to UTF-8 (65001) before the
        // first Chinese line, waits, ends the program and then unpacks, as Windows does not let
        // the file of a running program be overwritten.
        QTest::newRow("forward slashes become backslashes")
            << "C:/Program Files/Pennyloft/pennyloft.exe"
            << "C:/Users/li/AppData/Local/Temp/update_build_13.zip"
            << QStringLiteral("@echo off\n"
                              "chcp 65001 >nul\n"
                              "echo 正在准备更新，请稍候...\n"
                              "timeout /t 2 /nobreak >nul\n"
                              "taskkill /F /IM \"pennyloft.exe\" >nul 2>nul\n"
                              "echo 正在解压新版本...\n"
                              "tar -xf \"C:\\Users\\li\\AppData\\Local\\Temp\\update_build_13.zip\" -C \"C:\\Program "
                              "Files\\Pennyloft\"\n"
                              "echo 更新完成！正在重启...\n"
                              "start \"\" \"C:\\Program Files\\Pennyloft\\pennyloft.exe\"\n"
                              "del \"%~f0\"\n");
        // A literal percent sign in a path must not be read as a variable by cmd.
        QTest::newRow("percent signs are doubled") << "D:\\100%\\pennyloft.exe"
                                                   << "D:\\t\\u.zip"
                                                   << QStringLiteral("@echo off\n"
                                                                     "chcp 65001 >nul\n"
                                                                     "echo 正在准备更新，请稍候...\n"
                                                                     "timeout /t 2 /nobreak >nul\n"
                                                                     "taskkill /F /IM \"pennyloft.exe\" >nul 2>nul\n"
                                                                     "echo 正在解压新版本...\n"
                                                                     "tar -xf \"D:\\t\\u.zip\" -C \"D:\\100%%\"\n"
                                                                     "echo 更新完成！正在重启...\n"
                                                                     "start \"\" \"D:\\100%%\\pennyloft.exe\"\n"
                                                                     "del \"%~f0\"\n");
    }

    void writesTheWindowsScript()
    {
        QFETCH(QString, executable);
        QFETCH(QString, archive);
        QFETCH(QString, expected);
        // The doubling applies to the paths alone: "%~f0" in the last line keeps its single sign,
        // because there cmd must expand it to the script's own path.
        QCOMPARE(windowsUpdateScript(executable, archive), expected);
    }

    void startsTheWindowsScriptDetached()
    {
        // The start command takes a first quoted argument as the window title. The empty pair of
        // quotes fills that place, so that the path is run and not used as a title.
        QCOMPARE(windowsScriptLaunchArguments("C:/Users/li/AppData/Local/Temp/update.bat"),
                 QStringLiteral("/c start \"\" \"C:\\Users\\li\\AppData\\Local\\Temp\\update.bat\""));
    }

    void writesTheLinuxScript()
    {
        // Single quotes keep the blank in the folder name together. The apostrophe in "it's" has
        // to close the quoted text, add an escaped quote and open it again, which gives 'it'\''s'.
        // The trailing "&" lets the script go on to delete itself while the new program runs.
        QCOMPARE(linuxUpdateScript("/opt/penny loft/pennyloft", "/tmp/it's/update_build_13.tar.gz", 4242),
                 QStringLiteral("#!/bin/sh\n"
                                "echo '正在准备更新，请稍候...'\n"
                                "sleep 2\n"
                                "kill -9 4242 2>/dev/null\n"
                                "echo '正在解压新版本...'\n"
                                "tar -xzf '/tmp/it'\\''s/update_build_13.tar.gz' -C '/opt/penny loft'\n"
                                "echo '更新完成！正在重启...'\n"
                                "nohup '/opt/penny loft/pennyloft' >/dev/null 2>&1 &\n"
                                "rm -f -- \"$0\"\n"));
    }

#ifdef Q_OS_LINUX
    // The script does what the program relies on: it ends the old process, unpacks the new
    // files over the program folder, starts the new program and deletes itself.
    void linuxScriptReplacesAndRestartsTheProgram()
    {
        QTemporaryDir dir;
        // The blank in the folder name makes the run depend on correct quoting in the script.
        const QString programFolder = dir.filePath(QStringLiteral("app folder"));
        const QString release = dir.filePath(QStringLiteral("release"));
        QVERIFY(QDir().mkpath(programFolder) && QDir().mkpath(release));
        // Writes a small shell program that puts its marker into a file named "started" in its own
        // folder. The marker later tells which of the two programs was run.
        const auto writeProgram = [](const QString &path, const QByteArray &marker) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho " + marker + " > \"$(dirname \"$0\")/started\"\n");
            file.close();
            // The script starts the program by its path, which requires the execute permission;
            // tar stores it in the archive and restores it.
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        };
        writeProgram(programFolder + "/pennyloft", "old");
        writeProgram(release + "/pennyloft", "new");
        const QString archive = dir.filePath(QStringLiteral("update_build_13.tar.gz"));
        // With -C the archive holds "pennyloft" at its top level, so unpacking into the program
        // folder lands on the old file of that name.
        QCOMPARE(QProcess::execute("tar", {"-czf", archive, "-C", release, "pennyloft"}), 0);

        QProcess running; // stands in for the program that is being replaced
        // Sixty seconds outlast the script's two-second wait and the timeouts below, so a process
        // that ends in time was ended by the script.
        running.start("sleep", {"60"});
        QVERIFY(running.waitForStarted());

        const QString scriptPath = dir.filePath(QStringLiteral("update.sh"));
        QFile script(scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(linuxUpdateScript(programFolder + "/pennyloft", archive, running.processId()).toUtf8());
        // Closed before the shell starts, so that the whole script is on disk when it is read.
        script.close();

        QProcess shell;
        shell.start("/bin/sh", {scriptPath});
        QVERIFY(shell.waitForFinished(10000));
        QVERIFY(running.waitForFinished(5000));
        // Qt reports a process ended by a signal as CrashExit, which tells the kill apart from
        // sleep finishing by itself.
        QCOMPARE(running.exitStatus(), QProcess::CrashExit);
        // The shell makes the file before it writes the line: wait for the line itself.
        const auto startedText = [&programFolder] {
            QFile started(programFolder + "/started");
            // A file that does not exist yet counts as empty text, so the wait below simply tries
            // again.
            return started.open(QIODevice::ReadOnly) ? started.readAll() : QByteArray();
        };
        // "old" here would mean that the program was restarted without having been replaced. The
        // script starts it in the background, so its output may come after the shell has ended.
        QTRY_COMPARE_WITH_TIMEOUT(startedText(), QByteArray("new\n"), 5000);
        // Deleting itself is the script's last command and the shell has already finished, so no
        // waiting is needed.
        QVERIFY(!QFile::exists(scriptPath));
    }
#endif
};

// No window is needed, but a core application is created for the tests that run processes.
QTEST_GUILESS_MAIN(TestUpdateTexts)
#include "tst_update_texts.moc"
