#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <variant>

// A JSON request body, read as PostgreSQL reads JSON: besides malformed JSON, an escape that
// names half of a UTF-16 surrogate pair (`"\ud800"`) is refused, since it names no character;
// Qt's reader would keep it as a broken string.
namespace JsonBody {

// The document, or a sentence saying what is wrong with it.
std::variant<QJsonDocument, QString> parse(const QByteArray &body);

} // namespace JsonBody
