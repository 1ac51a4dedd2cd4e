#include "features/investment/services/fund_api_service.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

FundApiService::FundApiService(QString host, QString referer)
    : m_baseAddresses{QStringLiteral("https://") + host, QStringLiteral("http://") + host}
    , m_referer(std::move(referer))
{}

FundApiService FundApiService::withBaseAddresses(QStringList baseAddresses, QString referer,
                                                 std::chrono::milliseconds limitPerAttempt)
{
    FundApiService service(QString(), std::move(referer));
    service.m_baseAddresses = std::move(baseAddresses);
    service.m_limitPerAttempt = limitPerAttempt;
    return service;
}

QCoro::Task<std::optional<FundInfo>> FundApiService::fetchFundInfo(QString code) const
{
    for (const QString &baseAddress : m_baseAddresses) {
        if (auto info = co_await attempt(baseAddress, code))
            co_return info;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<double>> FundApiService::fetchFundNav(QString code) const
{
    const auto info = co_await fetchFundInfo(std::move(code));
    if (!info)
        co_return std::nullopt;
    co_return info->nav;
}

QCoro::Task<std::optional<FundInfo>> FundApiService::attempt(QString baseAddress, QString code) const
{
    // The code goes into the path percent-encoded, so a stray "?", "#" or "/" in it stays part
    // of the code instead of changing which resource is asked for.
    const QUrl url(baseAddress + QStringLiteral("/list=f_") + QString::fromLatin1(QUrl::toPercentEncoding(code)));
    if (!url.isValid())
        co_return std::nullopt;

    QNetworkRequest request(url);
    request.setRawHeader("Referer", m_referer.toUtf8());

    // A manager of its own per attempt: its connection is closed when the attempt ends. The
    // reply finishes inside a signal of its own, so both are released with deleteLater.
    const QScopedPointer<QNetworkAccessManager, QScopedPointerDeleteLater> manager(new QNetworkAccessManager);
    QNetworkReply *reply = manager->get(request);

    // The limit covers the whole exchange; a precise timer, since a coarse one may fire early.
    // The abort is queued so that the timer is not inside its own signal when the attempt ends.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort, Qt::QueuedConnection);
    limit.start(m_limitPerAttempt);
    co_await reply;

    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return parseFundQuote(reply->readAll());
}
