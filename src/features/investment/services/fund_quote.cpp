#include "features/investment/services/fund_quote.h"

#include "core/text/iconv_decoder.h"

#include <QStringList>

#include <cmath>

std::optional<FundInfo> parseFundQuote(const QByteArray &gbkBody)
{
    // Through iconv rather than Qt's decoder, which needs ICU (a Windows build of Qt may lack it).
    const std::optional<QString> decoded = decodeWithIconv(gbkBody, "GBK");
    if (!decoded)
        return std::nullopt;
    const QString &text = *decoded;

    const qsizetype first = text.indexOf(u'"');
    const qsizetype last = text.lastIndexOf(u'"');
    if (first < 0 || first >= last)
        return std::nullopt;

    const QStringList fields = text.mid(first + 1, last - first - 1).split(u',');
    if (fields.size() < 2)
        return std::nullopt;

    const QString name = fields[0].trimmed();
    bool isNumber = false;
    const double nav = fields[1].trimmed().toDouble(&isNumber);
    // toDouble also accepts "nan" and "inf"; neither is a value a holding can be worth.
    if (name.isEmpty() || !isNumber || !std::isfinite(nav))
        return std::nullopt;
    return FundInfo{name, nav};
}
