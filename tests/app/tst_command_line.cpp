// The program's command line as a user runs it: help and the version with no display at all,
// a bad option refused before a window is needed, a backup put back in place of the embedded
// database, and a bill read without a window.
#include "server/local_server.h"
#include "server/storage/database_backups.h"
#include "server/storage/sqlite_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program without a display: the X11 platform and no DISPLAY, so that anything that
// needs a window fails (the tests' offscreen platform would hide that).
Run runProgram(const QStringList &arguments, const QString &dataHome = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PENNYLOFT_EXECUTABLE), arguments);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outContains");
        QTest::addColumn<QString>("errContains");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--restore-backup"
                                << "";
        QTest::newRow("--help lists the bill preview") << QStringList{"--help"} << 0 << "--import-preview <file>"
                                                       << "";
        QTest::newRow("-h among the toolkit's options") << QStringList{"-platform", "xcb", "-h"} << 0 << "--demo-data"
                                                        << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Pennyloft " PENNYLOFT_VERSION "+"
                                   << "";
        // A toolkit option holding the letters v and h is no request for the version or help.
        QTest::newRow("toolkit option is one word") << QStringList{"-reverse", "--size", "9"} << 2 << ""
                                                    << "--size";
        QTest::newRow("bad value") << QStringList{"--theme", "purple"} << 2 << ""
                                   << "--theme";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outContains);
        QFETCH(QString, errContains);

        const Run run = runProgram(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(outContains), qPrintable(run.out));
        QVERIFY2(run.err.contains(errContains), qPrintable(run.err));
    }

    // --import-preview prints the bill as the import reads it, without a display and without
    // touching the user's data.
    void previewsABillWithoutADisplay()
    {
        QTemporaryDir home;
        const Run run = runProgram(
            {QStringLiteral("--import-preview"), QStringLiteral(IMPORT_TEST_DATA "/alipay_gb18030.csv")}, home.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QJsonParseError parseError;
        const QJsonObject preview = QJsonDocument::fromJson(run.out.toUtf8(), &parseError).object();
        QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(run.out));
        QCOMPARE(preview.value(QStringLiteral("format")).toString(), QStringLiteral("alipay"));
        const QJsonArray rows = preview.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("counterparty")).toString(), QStringLiteral("老王面馆"));
        QVERIFY(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A bill that cannot be read is named on the error output with the reason, and the exit
    // code says it failed; nothing goes to the output a script would parse.
    void billThatCannotBeReadFails_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<std::optional<QByteArray>>("contents"); // none: a folder of that name, if named below
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing") << QStringLiteral("missing.csv") << std::optional<QByteArray>() << false
                                 << QStringLiteral("missing.csv：无法打开文件（");
        QTest::newRow("a folder") << QStringLiteral("folder.csv") << std::optional<QByteArray>() << true
                                  << QStringLiteral("folder.csv：无法打开文件（");
        QTest::newRow("empty") << QStringLiteral("empty.csv") << std::optional<QByteArray>(QByteArray()) << false
                               << QStringLiteral("empty.csv：文件是空的");
    }
    void billThatCannotBeReadFails()
    {
        QFETCH(QString, fileName);
        QFETCH(std::optional<QByteArray>, contents);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString path = home.filePath(fileName);
        if (contents) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(*contents);
        }
        if (folder)
            QVERIFY(QDir(home.path()).mkdir(fileName));

        const Run run = runProgram({QStringLiteral("--import-preview"), path}, home.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QVERIFY2(run.err.startsWith(reason), qPrintable(run.err));
    }

    // --restore-backup puts the backup in place of the database in the user's data folder and
    // keeps the database it replaces; while a program has the database open it changes nothing.
    void restoresABackup()
    {
        QTemporaryDir home;
        const QString serverDir = home.filePath(QStringLiteral("Pennyloft/backend"));
        const QString database = LocalServer::databasePath(serverDir);
        LocalServerOptions options;
        options.dataDir = serverDir;
        options.port = 0;
        {
            LocalServer server(options); // makes the database and the day's backup of it
            QVERIFY(server.start());
        }
        const QString backup = DatabaseBackups(database).daily().value(0);
        QVERIFY(!backup.isEmpty());
        {
            QSqlDatabase live = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live"));
            live.setDatabaseName(database);
            QVERIFY(live.open());
            QVERIFY(QSqlQuery(QStringLiteral("CREATE TABLE written_after_the_backup (x)"), live).isActive());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("live"));

        {
            LocalServer running(options);
            QVERIFY(running.start());
            const Run refused = runProgram({QStringLiteral("--restore-backup"), backup}, home.path());
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("in use")), qPrintable(refused.err));
        }
        QVERIFY(SqliteFile::tables(database).contains(QStringLiteral("written_after_the_backup")));

        const Run restored = runProgram({QStringLiteral("--restore-backup"), backup}, home.path());
        QCOMPARE(restored.exitCode, 0);
        QVERIFY(!SqliteFile::tables(database).contains(QStringLiteral("written_after_the_backup")));
        // The replaced database, moved with its -wal and -shm companions.
        const QStringList replaced = QDir(serverDir)
                                         .entryList({QStringLiteral("pennyloft.sqlite3.before-restore-*")}, QDir::Files)
                                         .filter(QRegularExpression(QStringLiteral("\\.before-restore-[0-9-]+$")));
        QCOMPARE(replaced.size(), 1);
        QVERIFY(SqliteFile::tables(QDir(serverDir).filePath(replaced.first()))
                    .contains(QStringLiteral("written_after_the_backup")));
        QVERIFY2(restored.out.contains(replaced.first()), qPrintable(restored.out));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
