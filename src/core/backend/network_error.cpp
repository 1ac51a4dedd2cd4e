#include "core/backend/network_error.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString backendErrorMessage(const QByteArray &body, int httpStatus)
{
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    for (const auto key : {"msg"_L1, "error_description"_L1, "message"_L1, "error"_L1}) {
        const QString text = reply.value(key).toString();
        if (!text.isEmpty())
            return text;
    }
    const QString plain = QString::fromUtf8(body).trimmed();
    if (!plain.isEmpty() && plain.size() <= 200 && !plain.startsWith(u'<'))
        return plain;
    return u"The backend answered with HTTP status %1"_s.arg(httpStatus);
}

AppError connectionFailure(QNetworkReply::NetworkError code, const QString &detail)
{
    switch (code) {
    case QNetworkReply::RemoteHostClosedError:
        // Qt reports a reset (RST) and a close before the reply the same way; both mean the
        // exchange was cut off by the other side.
        return AppError::connection(u"Connection reset by peer (%1)"_s.arg(detail));
    case QNetworkReply::ConnectionRefusedError:
        return AppError::connection(u"The server refused the connection (%1)"_s.arg(detail));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // Ours is the only abort of a reply without a limit of its own: the idle limit.
        return AppError::timeout(u"The backend stopped answering (%1)"_s.arg(detail));
    case QNetworkReply::HostNotFoundError:
        return AppError::connection(u"The server could not be found (%1)"_s.arg(detail));
    default:
        return AppError::connection(u"The server could not be reached (%1)"_s.arg(detail));
    }
}
