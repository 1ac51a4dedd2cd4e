#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <variant>

// The request line and headers of an HTTP/1.x request.
struct HttpHead
{
    QByteArray method;
    QByteArray target; // origin form: "/path?query"
    bool http11 = true; // HTTP/1.1, else HTTP/1.0
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(QByteArrayView name) const;
    // True when a comma-separated header (Connection, …) holds `token`, ignoring case.
    bool headerHasToken(QByteArrayView name, QByteArrayView token) const;
};

// Why a head was refused: the status to answer and a short reason.
struct HttpHeadError
{
    int status = 400;
    QByteArray reason;
};

// How the body of a request is delimited.
struct BodyFraming
{
    enum class Kind
    {
        None,
        Length,
        Chunked
    };
    Kind kind = Kind::None;
    qint64 length = 0;
};

// Parses the bytes before the blank line that ends a head. Strict where a lax reading could let
// two parsers disagree on where a request ends: obsolete line folding, blanks before a colon,
// and conflicting lengths are refused.
std::variant<HttpHead, HttpHeadError> parseHttpHead(QByteArrayView bytes);

// From Content-Length and Transfer-Encoding; an error for anything ambiguous or unsupported.
std::variant<BodyFraming, HttpHeadError> bodyFramingOf(const HttpHead &head);
