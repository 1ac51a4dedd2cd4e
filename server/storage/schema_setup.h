#pragma once

#include <QStringList>

// The SQL that creates the server's tables when they are missing: the user and session
// tables of sign-in, and one table per entry of TableCatalog.
namespace SchemaSetup {

QStringList statements();

} // namespace SchemaSetup
