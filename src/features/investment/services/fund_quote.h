#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A fund's name and its latest net asset value per share, as the quote service reports them.
struct FundInfo
{
    QString name;
    double nav = 0.0;

    friend bool operator==(const FundInfo &, const FundInfo &) = default;
};

// Reads a quote reply body (GBK bytes holding `..."name,nav,...";...`). Gives nothing for a
// body that is not valid GBK, has no quoted part, fewer than two fields, an empty name or a
// NAV that is not a finite decimal number. Safe for any input.
std::optional<FundInfo> parseFundQuote(const QByteArray &gbkBody);
