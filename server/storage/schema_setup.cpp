#include "server/storage/schema_setup.h"

#include "server/tables/table_schema.h"

namespace SchemaSetup {
namespace {

QString sqliteType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::BigInt:
        return QStringLiteral("INTEGER");
    case ColumnKind::Double:
        return QStringLiteral("REAL");
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
    case ColumnKind::Uuid:
        return QStringLiteral("TEXT");
    }
    return {};
}

QString createTable(const TableSpec &table)
{
    QStringList columns;
    for (const ColumnSpec &column : table.columns) {
        QString definition = QLatin1Char('"') + column.name + QStringLiteral("\" ") + sqliteType(column.kind);
        if (column.name == TableCatalog::idColumn)
            definition += QStringLiteral(" PRIMARY KEY AUTOINCREMENT"); // ids are never reused
        else if (!column.nullable)
            definition += QStringLiteral(" NOT NULL");
        columns.append(definition);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2) STRICT")
        .arg(table.name, columns.join(QStringLiteral(", ")));
}

} // namespace

QStringList statements()
{
    QStringList sql = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS auth_users ("
                       "id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
                       "email_confirmed_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
                       "last_sign_in_at TEXT) STRICT"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS auth_sessions ("
                       "id TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at TEXT NOT NULL) STRICT"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS auth_refresh_tokens ("
                       "token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL, user_id TEXT NOT NULL, "
                       "used INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL) STRICT"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS auth_refresh_tokens_session ON auth_refresh_tokens(session_id)"),
    };
    for (const TableSpec &table : TableCatalog::tables()) {
        sql.append(createTable(table));
        sql.append(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_owner\" ON \"%1\"(user_id, id)").arg(table.name));
    }
    sql.append(
        QStringLiteral("CREATE INDEX IF NOT EXISTS budgets_account_month ON budgets(user_id, account_id, month)"));
    return sql;
}

QList<AddedColumn> addedColumns()
{
    const QString users = QStringLiteral("auth_users");
    const QString transactions = QStringLiteral("transactions");
    return {
        {users, QStringLiteral("user_metadata"), QStringLiteral("user_metadata TEXT NOT NULL DEFAULT '{}'")},
        {users, QStringLiteral("new_email"), QStringLiteral("new_email TEXT")},
        {users, QStringLiteral("email_change_sent_at"), QStringLiteral("email_change_sent_at TEXT")},
        // Imports: the batch that booked a row and the source's order number.
        {transactions, QStringLiteral("batch_id"), QStringLiteral("batch_id TEXT")},
        {transactions, QStringLiteral("order_id"), QStringLiteral("order_id TEXT")},
    };
}

QStringList afterAddedColumns()
{
    // Undoing an import deletes by batch; rows entered by hand have none and stay out.
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS transactions_batch ON transactions(user_id, batch_id) "
                           "WHERE batch_id IS NOT NULL")};
}

} // namespace SchemaSetup
