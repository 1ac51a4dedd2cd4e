/*
 * Holds the fixed description of the ledger's tables and answers lookups by table and column name.
 * The list is built once, on the first call of tables(), and find() and column() return pointers
 * into it, which stay valid while the program runs because the list is static and const.
 * withKeys() puts the two key columns in front of every table, so the table definitions name only
 * their own columns. postgresTypeName() stands apart and needs no list.
 */
#include "server/tables/table_schema.h"

// Compares names exactly, including case, and returns null for an unknown one. The pointer leads
// into this spec's own list, so it must not be kept longer than the spec.
const ColumnSpec *TableSpec::column(const QString &columnName) const
{
    for (const ColumnSpec &candidate : columns) {
        if (candidate.name == columnName)
            return &candidate;
    }
    return nullptr;
}

namespace TableCatalog {
namespace {

QList<ColumnSpec> withKeys(QList<ColumnSpec> columns)
{
    // Prepending reverses the order: the owner goes in first so that the id ends up before it. The
    // budgets columns month, account_id, … become id, user_id, month, account_id, ….
    columns.prepend({ownerColumn, ColumnKind::Uuid});
    columns.prepend({idColumn, ColumnKind::BigInt});
    return columns;
}

QList<TableSpec> buildTables()
{
    using K = ColumnKind;
    using D = ColumnDefault;
    // Column values are positional: name, kind, nullable, fallback, references. budgets.account_id
    // spells out false and D::None only to reach its reference. from_account, to_account and
    // receive_account carry no reference, so the rule for referenced rows does not cover them.
    return {
        {QStringLiteral("transactions"),
         withKeys({{QStringLiteral("from_account"), K::BigInt, true},
                   {QStringLiteral("to_account"), K::BigInt, true},
                   {QStringLiteral("amount"), K::Double},
                   {QStringLiteral("type"), K::Text},
                   {QStringLiteral("category"), K::Text, true},
                   {QStringLiteral("description"), K::Text, true},
                   {QStringLiteral("time"), K::Timestamp},
                   {QStringLiteral("batch_id"), K::Text, true},
                   {QStringLiteral("order_id"), K::Text, true}})},
        {QStringLiteral("accounts"),
         withKeys({{QStringLiteral("name"), K::Text},
                   {QStringLiteral("type"), K::Text},
                   {QStringLiteral("balance"), K::Double, false, D::Zero},
                   {QStringLiteral("currency"), K::Text, true, D::CurrencyCny},
                   {QStringLiteral("created_time"), K::Timestamp},
                   {QStringLiteral("updated_time"), K::Timestamp}})},
        {QStringLiteral("budgets"),
         withKeys({{QStringLiteral("month"), K::Text},
                   {QStringLiteral("account_id"), K::BigInt, false, D::None, QStringLiteral("accounts")},
                   {QStringLiteral("limit_amount"), K::Double},
                   {QStringLiteral("used_amount"), K::Double, false, D::Zero}})},
        {QStringLiteral("cashback_records"),
         withKeys(
             {{QStringLiteral("expense_transaction_id"), K::BigInt, false, D::None, QStringLiteral("transactions")},
              {QStringLiteral("cashback_amount"), K::Double},
              {QStringLiteral("receive_account"), K::BigInt},
              {QStringLiteral("time"), K::Timestamp}})},
        {QStringLiteral("investments"),
         withKeys({{QStringLiteral("name"), K::Text},
                   {QStringLiteral("type"), K::Text},
                   {QStringLiteral("cost"), K::Double},
                   {QStringLiteral("current_value"), K::Double},
                   {QStringLiteral("update_time"), K::Timestamp},
                   {QStringLiteral("fund_code"), K::Text, true},
                   {QStringLiteral("shares"), K::Double, true}})},
    };
}

} // namespace

const QList<TableSpec> &tables()
{
    // C++ runs this initialization once even when several threads arrive together. Callers get a
    // reference, so no copy is made and pointers into the list hold.
    static const QList<TableSpec> all = buildTables();
    return all;
}

const TableSpec *find(const QString &tableName)
{
    // The loop variable is a reference into the static list, so its address may be returned. An
    // unknown table gives null.
    for (const TableSpec &table : tables()) {
        if (table.name == tableName)
            return &table;
    }
    return nullptr;
}

} // namespace TableCatalog

QString postgresTypeName(ColumnKind kind)
{
    // Without a default label, compilers can warn when a new kind is missing here. The empty name
    // at the end is reached only by a value outside the enumeration.
    switch (kind) {
    case ColumnKind::BigInt:
        return QStringLiteral("bigint");
    case ColumnKind::Double:
        return QStringLiteral("double precision");
    case ColumnKind::Text:
        return QStringLiteral("text");
    case ColumnKind::Timestamp:
        return QStringLiteral("timestamp");
    case ColumnKind::Uuid:
        return QStringLiteral("uuid");
    }
    return {};
}
