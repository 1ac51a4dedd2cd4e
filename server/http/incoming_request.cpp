#include "server/http/incoming_request.h"

namespace {

QString decodeComponent(QByteArray text)
{
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

QList<QPair<QString, QString>> decodeQueryItems(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> items;
    for (const QByteArray &item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            items.append({decodeComponent(item), QString()});
        else
            items.append({decodeComponent(item.left(equals)), decodeComponent(item.mid(equals + 1))});
    }
    return items;
}

QByteArray IncomingRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> IncomingRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QString IncomingRequest::queryItem(const QString &name) const
{
    for (const auto &[key, value] : queryItems()) {
        if (key == name)
            return value;
    }
    return {};
}

QString IncomingRequest::bearerToken() const
{
    const QByteArray authorization = header("authorization").trimmed();
    static const QByteArray scheme = QByteArrayLiteral("bearer ");
    if (authorization.size() <= scheme.size() || !authorization.left(scheme.size()).toLower().startsWith(scheme))
        return {};
    return QString::fromLatin1(authorization.mid(scheme.size()).trimmed());
}
