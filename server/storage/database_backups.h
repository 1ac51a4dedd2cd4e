#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Copies of the server's database in the folder "backups" beside it, in two rotations: one a
// day, made at start ("pennyloft-<yyyy-MM-dd>.sqlite3", the newest seven kept), and one each
// time the server closes after the database was written ("pennyloft-close-<yyyy-MM-dd-HHmmss>
// .sqlite3", the newest ten kept), so that a day's entries outlast a database damaged before
// the next start. Each is a complete database on its own, made with SQLite's online backup API
// while the server runs.
class DatabaseBackups
{
public:
    static constexpr int keptDaily = 7;
    static constexpr int keptAtClose = 10;

    explicit DatabaseBackups(QString databasePath);

    QString folder() const;
    // The backups of each rotation there are, newest first.
    QStringList daily() const;
    QStringList atClose() const;

    // Makes the day's copy unless there is one, then removes all but the newest seven daily
    // ones. False with the reason when the copy cannot be made.
    bool backUpOnce(const QDate &today, QString *errorMessage);
    // Makes a copy named by the time, then removes all but the newest ten made at close.
    bool backUpAtClose(const QDateTime &now, QString *errorMessage);

    struct Summary
    {
        QString path;
        QDateTime takenAt; // a daily backup's at the start of its day
        bool timeKnown = false; // false for a daily backup, which is named by its date only
        qint64 transactions = 0; // rows of the transactions table, every user's
    };
    // The newest backup of either rotation that is a sound Pennyloft database, with what a
    // user needs to choose it; none when there is no such backup.
    std::optional<Summary> latestSound() const;

    struct Restored
    {
        QString error; // empty on success
        QString replacedPath; // where the database that was replaced now is; empty if there was none
    };
    // Puts a copy of the backup in place of the database. Nothing may have the database open (a
    // running Pennyloft holds its lock). The backup is checked first; the database it replaces
    // is moved aside ("<path>.<replacedLabel>-<time>"), never deleted.
    static Restored restore(const QString &databasePath, const QString &backupPath, const QDateTime &now,
                            const QString &replacedLabel = QStringLiteral("before-restore"));

private:
    // Why the file at `path` cannot replace a database; empty when it can.
    static QString unusableBecause(const QString &path);
    // Copies the database to `target` under a temporary name, renamed over `target` when done.
    bool copyTo(const QString &target, QString *errorMessage) const;

    QString m_databasePath;
};
