/*
 * Sends one prompt to a chat-completions endpoint and gives back the text of the first choice. The
 * settings are checked before a request is built; then the address, headers and JSON body are put
 * together and the reply is awaited. Its outcome is sorted in order: connection trouble first,
 * then a status other than 200, then the parsing of the body. The helpers above the class hold no
 * state.
 */
#include "features/ai_analysis/service/ai_service.h"

#include "core/backend/network_error.h"
#include "core/errors/app_error.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

QUrl completionsAddress(QString baseUrl)
{
    // One slash at most is cut: a base ending in "/v1/" or "/v1" gives "/v1/chat/completions"
    // either way, but "/v1//" keeps one slash and ends in "/v1//chat/completions".
    if (baseUrl.endsWith(u'/'))
        baseUrl.chop(1);
    return QUrl(baseUrl + QStringLiteral("/chat/completions"));
}

QByteArray requestBody(const AiConfigModel &config, const QString &prompt)
{
    const QJsonObject body{
        {QStringLiteral("model"), config.modelName},
        {QStringLiteral("messages"),
         QJsonArray{
             QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                         {QStringLiteral("content"), QString::fromLatin1(AiService::systemInstruction)}},
             QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}}}},
        {QStringLiteral("temperature"), 0.7},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString replyContent(const QByteArray &body)
{
    // Qt's JSON getters turn a missing or wrongly typed value into an empty one, so a body that is
    // not JSON, or an empty choices array, falls through the chain to an undefined value instead
    // of failing midway.
    const QJsonValue content = QJsonDocument::fromJson(body)
                                   .object()
                                   .value(QStringLiteral("choices"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("message"))
                                   .toObject()
                                   .value(QStringLiteral("content"));
    // A null content is refused here as well, while an empty string passes and is returned.
    if (!content.isString())
        throw AppError::format(QStringLiteral("The AI service's reply has no text at choices[0].message.content."));
    return content.toString();
}

} // namespace

AiService::AiService()
    : m_network(std::make_unique<QNetworkAccessManager>())
{}

AiService::~AiService() = default;

// As this is a coroutine, its exceptions reach the caller when the task is awaited.
QCoro::Task<QString> AiService::analyzeFinancialData(AiConfigModel config, QString prompt)
{
    if (config.apiKey.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("API Key is not configured."));
    const QUrl url = completionsAddress(config.baseUrl);
    // An empty base leaves "/chat/completions", which QUrl accepts as valid but relative, hence
    // the second test.
    if (!url.isValid() || url.isRelative())
        throw AppError::format(QStringLiteral("The API base URL \"%1\" is not a valid address.").arg(config.baseUrl));

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + config.apiKey.toUtf8());
    const QByteArray body = requestBody(config, prompt);

    // The reply finishes inside a signal of its own, so it is released with deleteLater.
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->post(request, body));
    co_await reply.get();

    // Without a status line the attribute is unset and toInt() gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt numbers failures of the connection and of a proxy below 200; a reply that broke off
    // after its status line still carries its status.
    const QNetworkReply::NetworkError error = reply->error();
    // A 404 carries error 203, passes this test and is reported below with its body. A connection
    // closed midway after a 200 carries error 2 and stops here, so a truncated body is not parsed.
    if (status == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        throw connectionFailure(reply->error(), reply->errorString());
    const QByteArray replyBody = reply->readAll();
    if (status != 200)
        throw AppError::backend(
            QStringLiteral("Failed to get AI response: %1 - %2").arg(status).arg(QString::fromUtf8(replyBody)));
    co_return replyContent(replyBody);
}
