#pragma once

#include <QStringList>

// The SQL that creates the server's tables when they are missing: the user and session
// tables of sign-in, and one table per entry of TableCatalog.
namespace SchemaSetup {

QStringList statements();

// Columns added after a table was first created: each is added to a database that lacks it.
struct AddedColumn
{
    QString table;
    QString column;
    QString definition; // as in ALTER TABLE … ADD COLUMN
};
QList<AddedColumn> addedColumns();

// Statements that need the added columns: run after them.
QStringList afterAddedColumns();

} // namespace SchemaSetup
