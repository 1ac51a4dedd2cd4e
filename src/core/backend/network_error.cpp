#include "core/backend/network_error.h"

#include <QJsonDocument>
#include <QJsonObject>

QString backendErrorMessage(const QByteArray &body, int httpStatus)
{
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    for (const auto key :
         {QLatin1String("msg"), QLatin1String("error_description"), QLatin1String("message"), QLatin1String("error")}) {
        const QString text = reply.value(key).toString();
        if (!text.isEmpty())
            return text;
    }
    const QString plain = QString::fromUtf8(body).trimmed();
    if (!plain.isEmpty() && plain.size() <= 200 && !plain.startsWith(u'<'))
        return plain;
    return QStringLiteral("The backend answered with HTTP status %1").arg(httpStatus);
}

AppError connectionFailure(QNetworkReply::NetworkError code, const QString &detail)
{
    switch (code) {
    case QNetworkReply::RemoteHostClosedError:
        // Qt reports a reset (RST) and a close before the reply the same way; both mean the
        // exchange was cut off by the other side.
        return AppError::connection(QStringLiteral("Connection reset by peer (%1)").arg(detail));
    case QNetworkReply::ConnectionRefusedError:
        return AppError::connection(QStringLiteral("The server refused the connection (%1)").arg(detail));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // Ours is the only abort of a reply without a limit of its own: the idle limit.
        return AppError::timeout(QStringLiteral("The backend stopped answering (%1)").arg(detail));
    case QNetworkReply::HostNotFoundError:
        return AppError::connection(QStringLiteral("The server could not be found (%1)").arg(detail));
    default:
        return AppError::connection(QStringLiteral("The server could not be reached (%1)").arg(detail));
    }
}
