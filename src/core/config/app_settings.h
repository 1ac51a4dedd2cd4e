#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The settings supplied with the program (not entered by the user). docs/settings.md lists
// them with their file keys and environment variables.
struct AppSettings
{
    // Base address of a hosted backend project; empty means the embedded local backend.
    QString backendUrl;
    // The public API key the backend issues for client programs (not a user credential).
    QString backendPublishableKey;
    // Host name (and optional port) of the fund-quote endpoint.
    QString fundQuoteHost = QStringLiteral("hq.sinajs.cn");
    // The site the fund-quote endpoint expects as the referring page.
    QString fundQuoteReferer = QStringLiteral("https://finance.sina.com.cn");
    // Base address of the download server that publishes version.json and the release archive.
    QString updateServer = QStringLiteral("https://download.pennyloft.app");
    // The Ed25519 public key that signs releases, as 64 hex digits or base64. Empty: downloaded
    // updates cannot be verified and are refused.
    QString updatePublicKey;
    // The AI service address the AI settings dialog offers until the user sets one.
    QString aiDefaultBaseUrl = QStringLiteral("https://api.openai.com/v1");

    // The 32 bytes of updatePublicKey, or empty when none is set.
    QByteArray updatePublicKeyBytes() const;

    // The program's settings: the defaults above, overridden by pennyloft.conf beside the
    // program, then by pennyloft.conf in the user's config folder, then by the environment.
    // Every malformed line or value is written to the console as "file:line: problem" and
    // ignored; the rest of the file still applies.
    static AppSettings load();

    // The same from the given files (later files win, missing ones are skipped) and
    // environment, with the problems handed back instead of logged.
    static AppSettings load(const QStringList &files, const QProcessEnvironment &environment, QStringList &problems);

    // Where load() looks, in order: beside the program, then the user's config folder.
    static QStringList settingsFiles();

    bool operator==(const AppSettings &) const = default;
};
