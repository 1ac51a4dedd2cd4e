#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Work on a whole SQLite file that Qt's SQL driver does not offer, through a connection of our
// own: the integrity check before the server opens its database, and copies made with SQLite's
// online backup API. (On Linux this is the same SQLite library that Qt's driver uses; on
// Windows, where Qt brings its own copy, SQLite's file locks are per handle, so two copies in
// one process are safe there.)
namespace SqliteFile {

enum class Health
{
    Sound, // PRAGMA quick_check answers "ok"
    Damaged, // not a database, or quick_check finds faults
    Unreadable // the file cannot be opened or read at all (permissions, a disk error, a lock)
};

struct Check
{
    Health health = Health::Unreadable;
    QString detail; // SQLite's own words when not sound
};

// Runs PRAGMA quick_check on an existing database file, together with its -wal.
Check quickCheck(const QString &path);

// The names of the tables in a database file; empty when it cannot be read.
QStringList tables(const QString &path);

// The number of rows of a table in a database file; none when the file or the table cannot be
// read.
std::optional<qint64> rowCount(const QString &path, const QString &table);

// Copies the database at `source` (a live one included) into a new file at `target`, page by
// page with the online backup API, as a stand-alone file (rollback journal, no -wal). The
// target must not exist; it is created readable by the owner only. False with a reason when
// the copy fails; no partial target is left.
bool copy(const QString &source, const QString &target, QString *errorMessage);

} // namespace SqliteFile
