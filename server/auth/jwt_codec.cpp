/*
 * Builds and checks tokens of three base64url segments joined by dots: header, claims and an
 * HMAC-SHA256 over the first two. Signing and verifying share one signature routine, so both sides
 * compute the MAC over the same bytes. Verifying refuses step by step, and the claims are parsed
 * only once the MAC has matched.
 */
#include "server/auth/jwt_codec.h"

#include <QJsonDocument>

#include <sodium.h>

namespace {

constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::optional<QByteArray> decodeSegment(const QByteArray &segment)
{
    // Without the abort flag Qt skips characters outside the alphabet, and differing texts would
    // decode to the same bytes.
    const auto decoded = QByteArray::fromBase64Encoding(segment, Base64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QJsonObject> decodeObject(const QByteArray &segment)
{
    const std::optional<QByteArray> json = decodeSegment(segment);
    if (!json)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

JwtCodec::JwtCodec(QByteArray secret)
    : m_secret(std::move(secret))
{}

QByteArray JwtCodec::signature(const QByteArray &signingInput) const
{
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(m_secret.constData()),
                                size_t(m_secret.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(signingInput.constData()),
                                  quint64(signingInput.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    return mac;
}

QString JwtCodec::sign(const QJsonObject &claims) const
{
    static const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(Base64Url);
    const QByteArray signingInput =
        header + '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(Base64Url);
    return QString::fromLatin1(signingInput + '.' + signature(signingInput).toBase64(Base64Url));
}

std::optional<QJsonObject> JwtCodec::verify(const QString &token) const
{
    // A character outside Latin-1 turns into '?', which is not in the base64url alphabet, so its
    // segment fails to decode.
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    if (parts.size() != 3)
        return std::nullopt;

    // Only HS256 is accepted, whatever the header asks for ("none" included).
    const std::optional<QJsonObject> header = decodeObject(parts.at(0));
    if (!header || header->value(QStringLiteral("alg")).toString() != QStringLiteral("HS256"))
        return std::nullopt;

    const std::optional<QByteArray> given = decodeSegment(parts.at(2));
    // The MAC covers the segments as received; encoding the parsed JSON again could give other
    // bytes.
    const QByteArray expected = signature(parts.at(0) + '.' + parts.at(1));
    // The sizes must agree first, because sodium_memcmp reads 32 bytes from both buffers. It
    // compares in constant time, so timing does not tell how many leading bytes matched.
    if (!given || given->size() != expected.size() ||
        sodium_memcmp(given->constData(), expected.constData(), size_t(expected.size())) != 0)
        return std::nullopt;

    return decodeObject(parts.at(1));
}
