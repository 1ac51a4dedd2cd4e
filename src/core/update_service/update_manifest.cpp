/*
 * Reads the published manifest and decides whether it offers a newer build. parseUpdateManifest
 * takes the members through requireText and requireInteger, which throw for a missing or wrong
 * kind of value, so an offer that is returned has all its fields set. The program's own build
 * number is read more leniently: unusable text counts as 0.
 */
#include "core/update_service/update_manifest.h"

#include "core/errors/app_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>
#include <limits>

QString UpdateOffer::dialogTitle() const
{
    return QStringLiteral("发现新版本 V%1 (Build %2)! 🎉").arg(version).arg(buildNumber);
}

int parseBuildNumber(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    // " 13 " gives 13 and "1.5" gives 0. "99999999999" passes this pattern but overflows toInt, so
    // it gives 0 as well.
    if (!decimal.match(trimmed).hasMatch())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? value : 0;
}

namespace {

QString requireText(const QJsonObject &manifest, const QString &member)
{
    const QJsonValue value = manifest.value(member);
    // Only the kind is tested, so an empty text passes.
    if (!value.isString())
        throw AppError::format(QStringLiteral("The manifest member \"%1\" is missing or not a text.").arg(member));
    return value.toString();
}

int requireInteger(const QJsonObject &manifest, const QString &member)
{
    const QJsonValue value = manifest.value(member);
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        throw AppError::format(QStringLiteral("The manifest member \"%1\" is missing or not an integer.").arg(member));
    return static_cast<int>(number);
}

} // namespace

std::optional<UpdateOffer> parseUpdateManifest(const QByteArray &body, int programBuild)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw AppError::format(QStringLiteral("The manifest is not valid JSON: %1.").arg(parseError.errorString()));
    if (!document.isObject())
        throw AppError::format(QStringLiteral("The manifest is not a JSON object."));
    const QJsonObject manifest = document.object();

    UpdateOffer offer;
    offer.buildNumber = requireInteger(manifest, QStringLiteral("buildNumber"));
    // Decided before the texts are read, so a manifest that is not newer gives nothing even when
    // its other members are missing.
    if (programBuild >= offer.buildNumber)
        return std::nullopt;
    offer.version = requireText(manifest, QStringLiteral("version"));
    offer.updateMessage = requireText(manifest, QStringLiteral("updateMessage"));
    // Only checked: the archive always comes from the fixed address on the update server.
    requireText(manifest, QStringLiteral("downloadUrl"));
    return offer;
}
