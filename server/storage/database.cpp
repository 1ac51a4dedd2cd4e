#include "server/storage/database.h"

#include "server/storage/schema_setup.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// SQLite's primary result code for a violated constraint; Qt reports the code as text,
// either the primary or an extended code whose low byte is the primary one.
constexpr int SqliteConstraint = 19;

constexpr std::size_t MaxCachedStatements = 256;

} // namespace

SqlFailure::SqlFailure(const QSqlError &error)
    : std::runtime_error(error.text().toStdString())
    , m_error(error)
{}

bool SqlFailure::isConstraintViolation() const
{
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SqliteConstraint;
}

Database::Database(QString filePath)
    : m_filePath(std::move(filePath))
    , m_connectionName(QStringLiteral("pennyloft-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

Database::~Database()
{
    m_statements.clear();
    {
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        if (connection.isOpen()) {
            // Everything in the WAL goes into the database file, so that the file alone holds
            // every answered write once the server has stopped.
            QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), connection);
        }
        if (connection.isValid())
            connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::open(QString *errorMessage)
{
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    connection.setDatabaseName(m_filePath);
    if (!connection.open()) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("Cannot open the database %1: %2").arg(m_filePath, connection.lastError().text());
        return false;
    }
    try {
        // WAL with NORMAL syncs: a commit returns once its frames are written to the WAL file,
        // which the operating system keeps even when this process is killed, so an answered
        // write survives a crash of the server. Only an OS crash or power cut can lose the last
        // commits (the WAL is synced at checkpoints); FULL would sync on every commit and cap
        // inserts at a few hundred per second.
        query(QStringLiteral("PRAGMA journal_mode=WAL"));
        execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        execute(QStringLiteral("PRAGMA busy_timeout=5000"));
        SqlTransaction transaction(*this);
        for (const QString &statement : SchemaSetup::statements())
            execute(statement);
        for (const SchemaSetup::AddedColumn &added : SchemaSetup::addedColumns()) {
            if (query(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {added.table, added.column})
                    .isEmpty())
                execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(added.table, added.definition));
        }
        for (const QString &statement : SchemaSetup::afterAddedColumns())
            execute(statement);
        transaction.commit();
    } catch (const SqlFailure &failure) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("Cannot prepare the database %1: %2").arg(m_filePath, failure.error().text());
        return false;
    }
    return true;
}

QSqlQuery &Database::prepared(const QString &sql, const QVariantList &values)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        // Filters make many shapes of SQL; past a bound, start the cache afresh.
        if (m_statements.size() >= MaxCachedStatements)
            m_statements.clear();
        auto statement = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
        statement->setForwardOnly(true);
        if (!statement->prepare(sql))
            throw SqlFailure(statement->lastError());
        found = m_statements.emplace(sql, std::move(statement)).first;
    }
    QSqlQuery &statement = *found->second;
    for (int i = 0; i < values.size(); ++i)
        statement.bindValue(i, values.at(i));
    if (!statement.exec()) {
        const QSqlError error = statement.lastError();
        statement.finish();
        throw SqlFailure(error);
    }
    return statement;
}

qint64 Database::execute(const QString &sql, const QVariantList &values)
{
    QSqlQuery &statement = prepared(sql, values);
    const qint64 changed = statement.numRowsAffected();
    statement.finish();
    return changed;
}

QList<QVariantList> Database::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery &statement = prepared(sql, values);
    QList<QVariantList> rows;
    const int columnCount = statement.record().count();
    while (statement.next()) {
        QVariantList row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.append(statement.value(i));
        rows.append(std::move(row));
    }
    statement.finish();
    return rows;
}

qint64 Database::totalChanges()
{
    return query(QStringLiteral("SELECT total_changes()")).value(0).value(0).toLongLong();
}

void Database::begin()
{
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

SqlTransaction::SqlTransaction(Database &database)
    : m_database(database)
{
    m_database.begin();
}

SqlTransaction::~SqlTransaction()
{
    if (!m_open)
        return;
    try {
        m_database.rollback();
    } catch (const SqlFailure &) {
        // A failed statement may already have ended the transaction.
    }
}

void SqlTransaction::commit()
{
    m_database.commit();
    m_open = false;
}
