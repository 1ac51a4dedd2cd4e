#pragma once

#include "features/investment/services/fund_quote.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Looks up a fund by its code at the public fund-quote endpoint: the name and the latest NAV.
// Stateless; a lookup never fails with an error, every failure gives nothing.
class FundApiService
{
public:
    static constexpr std::chrono::milliseconds attemptLimit{5000};

    // host: the quote endpoint's host name (optionally with ":port");
    // referer: the portal address the endpoint expects as the referring page.
    // A lookup tries "https://" + host first, then "http://" + host.
    FundApiService(QString host, QString referer);

    // The base addresses to try in order, each of the form scheme://host[:port]. Lets tests
    // put a different peer behind each attempt.
    static FundApiService withBaseAddresses(QStringList baseAddresses, QString referer,
                                            std::chrono::milliseconds limitPerAttempt = attemptLimit);

    QCoro::Task<std::optional<FundInfo>> fetchFundInfo(QString code) const;
    QCoro::Task<std::optional<double>> fetchFundNav(QString code) const;

private:
    QCoro::Task<std::optional<FundInfo>> attempt(QString baseAddress, QString code) const;

    QStringList m_baseAddresses;
    QString m_referer;
    std::chrono::milliseconds m_limitPerAttempt = attemptLimit;
};
