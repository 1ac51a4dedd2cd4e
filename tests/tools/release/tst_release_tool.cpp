// pennyloft-release as a release maker runs it: a key pair, then a signed release whose
// manifest and signature the program accepts.
#include "core/update_service/release_signature.h"
#include "core/update_service/update_manifest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(PENNYLOFT_RELEASE_TOOL), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReleaseTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keygenThenSignMakesAReleaseTheProgramAccepts()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Pennyloft_Windows.zip"));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'z'));
        file.close();

        const Run keygen = runTool({"keygen", "--out", "release.key"}, dir.path());
        QCOMPARE(keygen.exitCode, 0);
        const QByteArray publicKey = ReleaseSignature::decodeBase64Text(keygen.out);
        QCOMPARE(publicKey.size(), 32);
        QCOMPARE(readAll(dir.filePath("release.key.pub")).trimmed(), keygen.out.trimmed());
        QCOMPARE(QFile::permissions(dir.filePath("release.key")) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());

        // A second keygen must not replace the key that signed earlier releases.
        const QByteArray secretBefore = readAll(dir.filePath("release.key"));
        QCOMPARE(runTool({"keygen", "--out", "release.key"}, dir.path()).exitCode, 1);
        QCOMPARE(readAll(dir.filePath("release.key")), secretBefore);

        const Run sign = runTool({"sign", archive, "--key", "release.key", "--version", "1.4.0", "--build", "14",
                                  "--message", "新增 \"导出\"\n修复问题", "--out", "upload"},
                                 dir.path());
        QCOMPARE(sign.exitCode, 0);

        const auto offer = parseUpdateManifest(readAll(dir.filePath("upload/version.json")), 13);
        QVERIFY(offer.has_value());
        QCOMPARE(offer->version, QStringLiteral("1.4.0"));
        QCOMPARE(offer->buildNumber, 14);
        QCOMPARE(offer->updateMessage, QStringLiteral("新增 \"导出\"\n修复问题"));

        const QByteArray signature =
            ReleaseSignature::decodeBase64Text(readAll(dir.filePath("upload/Pennyloft_Windows.zip.sig")));
        QVERIFY(ReleaseSignature::verify(archive, "Pennyloft_Windows.zip", 14, signature, publicKey));
        QVERIFY(!ReleaseSignature::verify(archive, "Pennyloft_Windows.zip", 15, signature, publicKey));
        QVERIFY(!ReleaseSignature::verify(archive, "Pennyloft_Linux.tar.gz", 14, signature, publicKey));
    }

    void signRefusesIncompleteRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"publish"};
        QTest::newRow("no key") << QStringList{"sign", "a.zip",     "--version", "1",     "--build",
                                               "2",    "--message", "m",         "--out", "o"};
        QTest::newRow("build not a number") << QStringList{"sign",    "a.zip", "--key",     "k", "--version", "1",
                                                           "--build", "x",     "--message", "m", "--out",     "o"};
        QTest::newRow("archive missing") << QStringList{"sign",    "missing.zip", "--key",     "k", "--version", "1",
                                                        "--build", "2",           "--message", "m", "--out",     "o"};
        QTest::newRow("key file not a key") << QStringList{"sign",    "a.zip", "--key",     "a.zip", "--version", "1",
                                                           "--build", "2",     "--message", "m",     "--out",     "o"};
    }

    void signRefusesIncompleteRequests()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QFile archive(dir.filePath("a.zip"));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write("zip");
        archive.close();

        const Run run = runTool(arguments, dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith("pennyloft-release: "));
        QVERIFY(!QFile::exists(dir.filePath("o/version.json")));
    }
};

QTEST_GUILESS_MAIN(TestReleaseTool)
#include "tst_release_tool.moc"
