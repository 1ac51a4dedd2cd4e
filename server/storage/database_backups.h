#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of the server's database, one a day, in the folder "backups" beside it, named
// "pennyloft-<yyyy-MM-dd>.sqlite3"; the newest seven are kept. Each is a complete database on
// its own, made with SQLite's online backup API while the server runs.
class DatabaseBackups
{
public:
    static constexpr int kept = 7;

    explicit DatabaseBackups(QString databasePath);

    QString folder() const;
    // The backups there are, newest first.
    QStringList list() const;

    // Makes the day's copy unless there is one, then removes all but the newest seven.
    // False with the reason when the copy cannot be made.
    bool backUpOnce(const QDate &today, QString *errorMessage);

    struct Restored
    {
        QString error;        // empty on success
        QString replacedPath; // where the database that was replaced now is; empty if there was none
    };
    // Puts a copy of the backup in place of the database. Nothing may have the database open (a
    // running Pennyloft holds its lock). The backup is checked first; the database it replaces
    // is moved aside, never deleted.
    static Restored restore(const QString &databasePath, const QString &backupPath, const QDateTime &now);

private:
    QString m_databasePath;
};
