#include "features/import/parsing/text_encoding.h"

#include "core/text/iconv_decoder.h"

#include <QStringDecoder>

namespace {

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

std::optional<DecodedText> decoded(QByteArrayView bytes, const char *iconvName, const QString &encoding)
{
    std::optional<QString> text = decodeWithIconv(bytes, iconvName);
    if (!text)
        return std::nullopt;
    return DecodedText{encoding, std::move(*text)};
}

// Text in UTF-16 without a mark: most of its characters in a bill are ASCII, so one byte of
// each pair is zero, at odd positions for little-endian and at even ones for big-endian.
std::optional<const char *> unmarkedUtf16(QByteArrayView bytes)
{
    const qsizetype sample = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 4096);
    if (sample < 2)
        return std::nullopt;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < sample; i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    const qsizetype pairs = sample / 2;
    if (zeroOdd * 2 > pairs && zeroEven * 10 < pairs)
        return "UTF-16LE";
    if (zeroEven * 2 > pairs && zeroOdd * 10 < pairs)
        return "UTF-16BE";
    return std::nullopt;
}

std::optional<DecodedText> decodedUtf8(QByteArrayView bytes, const QString &encoding)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return DecodedText{encoding, std::move(text)};
}

} // namespace

std::optional<DecodedText> decodeBillText(QByteArrayView bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return decodedUtf8(bytes.sliced(3), QStringLiteral("UTF-8 BOM"));
    if (startsWith(bytes, "\xFF\xFE"))
        return decoded(bytes.sliced(2), "UTF-16LE", QStringLiteral("UTF-16LE"));
    if (startsWith(bytes, "\xFE\xFF"))
        return decoded(bytes.sliced(2), "UTF-16BE", QStringLiteral("UTF-16BE"));
    if (const std::optional<const char *> utf16 = unmarkedUtf16(bytes))
        return decoded(bytes, *utf16, QString::fromLatin1(*utf16));
    if (std::optional<DecodedText> utf8 = decodedUtf8(bytes, QStringLiteral("UTF-8")))
        return utf8;
    return decoded(bytes, "GB18030", QStringLiteral("GB18030"));
}
