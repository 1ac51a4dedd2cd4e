#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <map>
#include <memory>
#include <stdexcept>

class QSqlQuery;

// A statement that SQLite refused. Callers that expect a specific failure (a taken unique
// key) look at isConstraintViolation(); anything else is a server fault.
class SqlFailure : public std::runtime_error
{
public:
    explicit SqlFailure(const QSqlError &error);
    bool isConstraintViolation() const;
    const QSqlError &error() const { return m_error; }

private:
    QSqlError m_error;
};

// The server's one SQLite connection, in WAL mode with full syncs, so that a write that has
// been acknowledged is on disk. Statements are prepared once per SQL text and reused.
class Database
{
public:
    explicit Database(QString filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString filePath() const { return m_filePath; }

    // Opens the file, sets the journal and creates missing tables.
    bool open(QString *errorMessage);

    // Runs a statement that returns nothing and gives the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &values = {});
    // Runs a statement that returns rows (SELECT, or a write with RETURNING).
    QList<QVariantList> query(const QString &sql, const QVariantList &values = {});

    // Rows inserted, changed or deleted through this connection since it opened.
    qint64 totalChanges();

    void begin();
    void commit();
    void rollback();

private:
    QSqlQuery &prepared(const QString &sql, const QVariantList &values);

    QString m_filePath;
    QString m_connectionName;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

// Rolls back unless committed, so an exception thrown half-way leaves no partial write.
class SqlTransaction
{
public:
    explicit SqlTransaction(Database &database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void commit();

private:
    Database &m_database;
    bool m_open = true;
};
