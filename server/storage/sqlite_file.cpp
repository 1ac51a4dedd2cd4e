/*
 * Opens SQLite files directly through the C API to check them, list their tables, count rows and
 * copy them. Each public function works on connections of its own made by open(), and the
 * unique_ptr wrappers close them on every return path, so nothing is shared between calls. No open
 * asks SQLite to create a file, so a missing path is an error and not a new empty database. copy()
 * therefore makes the target file itself before backUp() opens it.
 */
#include "server/storage/sqlite_file.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace SqliteFile {
namespace {

struct Closer
{
    // The _v2 form accepts a connection that still has unfinished statements and frees it when the
    // last one is finalized; plain sqlite3_close would refuse with SQLITE_BUSY.
    void operator()(sqlite3 *connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Connection open(const QString &path, int flags, QString *errorMessage)
{
    sqlite3 *raw = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // too. It is owned before the code is examined, and stays alive long enough for its error text
    // to be read.
    Connection connection(raw);
    if (code != SQLITE_OK) {
        // raw is null only when SQLite could not allocate a handle; the text then comes from the
        // bare code.
        if (errorMessage)
            *errorMessage = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
        return nullptr;
    }
    // A statement that meets a lock retries for up to 5000 ms before it reports SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    return connection;
}

bool isDamage(int code)
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

Check quickCheck(const QString &path)
{
    QString error;
    // Read-write, never create: reading a database with a -wal may need to recover it.
    const Connection connection = open(path, SQLITE_OPEN_READWRITE, &error);
    // Opening does not read the content yet. A file that is no database gets past this point and
    // fails at the first statement with SQLITE_NOTADB, which counts as damage.
    if (!connection)
        return {Health::Unreadable, error};

    sqlite3_stmt *raw = nullptr;
    int code = sqlite3_prepare_v2(connection.get(), "PRAGMA quick_check", -1, &raw, nullptr);
    const Statement statement(raw);
    QStringList findings;
    // A failed prepare leaves an error code here, so the loop is skipped and the code is handled
    // below like a failed step.
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(statement.get());
        if (code == SQLITE_ROW)
            findings.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0))));
    }
    // Only corruption codes count as damage. A lock or a disk error says nothing about the content
    // and is reported as Unreadable.
    if (code != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(connection.get()));
        return {isDamage(sqlite3_extended_errcode(connection.get())) ? Health::Damaged : Health::Unreadable, message};
    }
    // A sound database answers with exactly one row, "ok". Otherwise each row names a fault, and
    // the rows are joined into one text.
    if (findings == QStringList{QStringLiteral("ok")})
        return {Health::Sound, {}};
    return {Health::Damaged, findings.join(QStringLiteral("; "))};
}

QStringList tables(const QString &path)
{
    const Connection connection = open(path, SQLITE_OPEN_READONLY, nullptr);
    if (!connection)
        return {};
    sqlite3_stmt *raw = nullptr;
    // Internal tables such as sqlite_sequence are listed too when the file has them. A failed
    // prepare leaves raw null, which ends the loop below at once.
    sqlite3_prepare_v2(connection.get(), "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &raw, nullptr);
    const Statement statement(raw);
    QStringList names;
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0))));
    return names;
}

std::optional<qint64> rowCount(const QString &path, const QString &table)
{
    const Connection connection = open(path, SQLITE_OPEN_READONLY, nullptr);
    if (!connection)
        return std::nullopt;
    // A table name cannot be bound as a parameter, so it is quoted as an identifier with inner
    // quotes doubled: a"b becomes "a""b".
    const QByteArray sql = "SELECT count(*) FROM \"" + table.toUtf8().replace('"', "\"\"") + '"';
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(connection.get(), sql.constData(), -1, &raw, nullptr);
    const Statement statement(raw);
    // An unknown table already fails in prepare, which leaves the statement null.
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(statement.get(), 0);
}

namespace {

// The copy itself; the reason when it fails. The connections are closed when it returns.
std::optional<QString> backUp(const QString &source, const QString &target)
{
    QString error;
    const Connection from = open(source, SQLITE_OPEN_READWRITE, &error);
    if (!from)
        return error;
    const Connection to = open(target, SQLITE_OPEN_READWRITE, &error);
    if (!to)
        return error;

    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    // sqlite3_backup_init records its errors on the destination connection, not on the source.
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(to.get()));
    int code = SQLITE_OK;
    // The whole copy in one step; a writer that holds the source briefly makes it wait a little.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // -1 asks for all remaining pages at once. Only a lock is worth another try; the pauses
        // between tries add up to at most 100 × 50 ms, five seconds.
        code = sqlite3_backup_step(backup, -1);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(code));

    // The copy carries the source's WAL mode in its header; as a single file it is easier to
    // keep, move and restore.
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(to.get()));
    return std::nullopt;
}

} // namespace

bool copy(const QString &source, const QString &target, QString *errorMessage)
{
    // An empty file made first carries the permissions; SQLite fills it as a new database.
    QFile created(target);
    std::optional<QString> failure;
    // NewOnly makes the open fail when the target exists, so an existing file is neither
    // overwritten nor removed: the removal below is reached only for a file created here.
    if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        created.close();
        failure = backUp(source, target);
        if (failure)
            QFile::remove(target);
    } else {
        failure = created.errorString();
    }
    if (failure && errorMessage)
        *errorMessage = QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, *failure);
    return !failure;
}

} // namespace SqliteFile
