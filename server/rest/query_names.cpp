#include "server/rest/query_names.h"

#include "server/rest/rest_error.h"

namespace QueryNames {

bool isIdentifier(const QString &text)
{
    if (text.isEmpty() || text.front().isDigit())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    });
}

QString plainColumn(const QString &text, const QString &what)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    if (text.contains(QLatin1String("->")))
        throw RestError::parse(what, text,
                               QStringLiteral("JSON paths (-> and ->>) are not supported: no column holds JSON"));
    if (text.contains(QLatin1String("::")))
        throw RestError::parse(what, text, QStringLiteral("casts (::) are not supported"));
    if (text.contains(QLatin1Char('.')))
        throw RestError::parse(what, text, QStringLiteral("filters and orders on other tables are not supported"));
    return text;
}

} // namespace QueryNames
