#include "server/http/http_head.h"

namespace {

bool isTokenChar(char c)
{
    static const QByteArrayView specials("!#$%&'*+-.^_`|~");
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || specials.contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

HttpHeadError badRequest(const char *reason)
{
    return HttpHeadError{400, QByteArray(reason)};
}

} // namespace

QByteArray HttpHead::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpHead::headerHasToken(QByteArrayView name, QByteArrayView token) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &item : value.split(',')) {
            if (token.compare(item.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

std::variant<HttpHead, HttpHeadError> parseHttpHead(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }

    HttpHead head;
    const QByteArray requestLine = lines.first().toByteArray();
    const QList<QByteArray> words = requestLine.split(' ');
    if (words.size() != 3 || !isToken(words.at(0)))
        return badRequest("malformed request line");
    head.method = words.at(0);
    head.target = words.at(1);
    if (words.at(2) == "HTTP/1.1")
        head.http11 = true;
    else if (words.at(2) == "HTTP/1.0")
        head.http11 = false;
    else if (words.at(2).startsWith("HTTP/"))
        return HttpHeadError{505, QByteArrayLiteral("only HTTP/1.0 and HTTP/1.1 are served")};
    else
        return badRequest("malformed request line");
    if (!head.target.startsWith('/'))
        return badRequest("the request target must be a path");

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return badRequest("folded header lines are not accepted");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return badRequest("malformed header line");
        head.headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    return head;
}

std::variant<BodyFraming, HttpHeadError> bodyFramingOf(const HttpHead &head)
{
    QList<QByteArray> lengths;
    QList<QByteArray> encodings;
    for (const auto &[key, value] : head.headers) {
        if (key.compare("content-length", Qt::CaseInsensitive) == 0)
            lengths.append(value);
        else if (key.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
            encodings.append(value);
    }
    if (!encodings.isEmpty()) {
        if (!lengths.isEmpty())
            return badRequest("both Content-Length and Transfer-Encoding");
        if (encodings.size() != 1 || encodings.first().compare("chunked", Qt::CaseInsensitive) != 0)
            return HttpHeadError{501, QByteArrayLiteral("only the chunked transfer coding is served")};
        return BodyFraming{BodyFraming::Kind::Chunked, 0};
    }
    if (lengths.isEmpty())
        return BodyFraming{};
    for (const QByteArray &length : lengths) {
        if (length != lengths.first() || length.isEmpty() || length.size() > 18 ||
            !std::all_of(length.cbegin(), length.cend(), [](char c) { return c >= '0' && c <= '9'; }))
            return badRequest("invalid Content-Length");
    }
    const qint64 length = lengths.first().toLongLong();
    return BodyFraming{length > 0 ? BodyFraming::Kind::Length : BodyFraming::Kind::None, length};
}
