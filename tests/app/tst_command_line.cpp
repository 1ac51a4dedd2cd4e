// The program's command line as a user runs it: help and the version with no display at all,
// a bad option refused before a window is needed, and a backup put back in place of the
// embedded database.
#include "server/local_server.h"
#include "server/storage/database_backups.h"
#include "server/storage/sqlite_file.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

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

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outContains");
        QTest::addColumn<QString>("errContains");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--restore-backup" << "";
        QTest::newRow("-h among the toolkit's options") << QStringList{"-platform", "xcb", "-h"} << 0 << "--demo-data" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Pennyloft " PENNYLOFT_VERSION "+" << "";
        // A toolkit option holding the letters v and h is no request for the version or help.
        QTest::newRow("toolkit option is one word") << QStringList{"-reverse", "--size", "9"} << 2 << "" << "--size";
        QTest::newRow("bad value") << QStringList{"--theme", "purple"} << 2 << "" << "--theme";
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
        const QString backup = DatabaseBackups(database).list().value(0);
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
        QVERIFY(SqliteFile::tables(QDir(serverDir).filePath(replaced.first())).contains(QStringLiteral("written_after_the_backup")));
        QVERIFY2(restored.out.contains(replaced.first()), qPrintable(restored.out));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
