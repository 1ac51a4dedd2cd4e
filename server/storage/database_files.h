#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The server's database file and the files SQLite keeps beside it (-wal, -shm), as one family:
// moved aside together, private together.
namespace DatabaseFiles {

// The database and its companions, whether they exist or not.
QStringList family(const QString &databasePath);

// The lock held by whoever has the database open: a running server, or a restore.
QString lockPath(const QString &databasePath);

// Moves the database and its companions aside to "<path>.<label>-<yyyyMMdd-HHmmss>" (and
// "…-wal", "…-shm"), never over an existing file. The new path of the database, or nothing
// with the reason.
std::optional<QString> setAside(const QString &databasePath, const QString &label, const QDateTime &now,
                                QString *errorMessage);

// Restricts the database and its companions to the owner, first creating an empty database
// file that way when there is none: SQLite gives its -wal and -shm the database's permissions.
bool makePrivate(const QString &databasePath, QString *errorMessage);

} // namespace DatabaseFiles
