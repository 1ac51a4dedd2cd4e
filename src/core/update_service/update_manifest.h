#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update dialog offers: the newer build published in the manifest "version.json".
struct UpdateOffer
{
    QString version;
    int buildNumber = 0;
    QString updateMessage;

    // "发现新版本 V1.2.0 (Build 13)! 🎉"
    QString dialogTitle() const;
};

// The program's own build number: a decimal integer, or 0 when the text is not one.
int parseBuildNumber(const QString &text);

// Reads the manifest (a UTF-8 JSON object). Gives nothing when its "buildNumber" is not newer
// than programBuild; otherwise the offer, after checking that "version", "updateMessage" and
// "downloadUrl" are texts. Throws AppError (format) for a body that is not a JSON object or
// a member that is missing or of the wrong kind. Safe for any input.
std::optional<UpdateOffer> parseUpdateManifest(const QByteArray &body, int programBuild);
