#pragma once

#include <QString>

// Column names as a query string gives them (`amount`, `"amount"`).
namespace QueryNames {

// The column a query names: a plain name, or a double-quoted one without its quotes. JSON paths
// (`col->key`), casts (`col::text`) and names of other tables (`accounts.name`) are not served
// and throw PGRST100 naming `what` ("filter", "order", …) and the text. Any other text comes
// back as it is, for the caller to look up among the table's columns.
QString plainColumn(const QString &text, const QString &what);

// A name of letters, digits and underscores that does not start with a digit.
bool isIdentifier(const QString &text);

} // namespace QueryNames
