#include "core/config/app_settings.h"

#include "core/config/settings_file.h"
#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Checks a value; gives it back in its stored form, or sets problem and gives nothing.
using Check = std::function<std::optional<QString>(const QString &value, QString &problem)>;

struct Setting
{
    QLatin1String fileKey;
    QLatin1String environmentVariable;
    QString AppSettings::*field;
    Check check;
};

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

enum class Transport
{
    AnyHttp,
    // The address carries keys, passwords or tokens: plain http only to this computer.
    HttpsUnlessLocal,
};
enum class Empty
{
    Refused,
    Allowed
};

// An http(s) address with a host and nothing after its path; trailing '/' are dropped.
Check webAddress(Transport transport, Empty empty)
{
    return [=](const QString &value, QString &problem) -> std::optional<QString> {
        if (value.isEmpty()) {
            if (empty == Empty::Allowed)
                return value;
            problem = QStringLiteral("must not be empty");
            return std::nullopt;
        }
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http") || url.hasQuery() ||
            url.hasFragment() || !url.userInfo().isEmpty()) {
            problem = QStringLiteral("\"%1\" is not an http(s) address").arg(value);
            return std::nullopt;
        }
        if (transport == Transport::HttpsUnlessLocal && scheme == u"http" && !isLoopback(url.host())) {
            problem = QStringLiteral("\"%1\" must use https (plain http only for localhost)").arg(value);
            return std::nullopt;
        }
        QString stored = value;
        while (stored.endsWith(QLatin1Char('/')))
            stored.chop(1);
        return stored;
    };
}

std::optional<QString> anyText(const QString &value, QString &)
{
    return value;
}

std::optional<QString> hostName(const QString &value, QString &problem)
{
    const QUrl url(QStringLiteral("http://") + value, QUrl::StrictMode);
    if (value.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty()) {
        problem = QStringLiteral("\"%1\" is not a host name (with an optional :port)").arg(value);
        return std::nullopt;
    }
    return value;
}

QByteArray publicKeyBytes(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.match(text).hasMatch())
        return QByteArray::fromHex(text.toLatin1());
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32)
        return decoded.decoded;
    return {};
}

std::optional<QString> publicKey(const QString &value, QString &problem)
{
    if (value.isEmpty() || !publicKeyBytes(value).isEmpty())
        return value;
    problem = QStringLiteral("is not an Ed25519 public key (64 hex digits or base64 of 32 bytes)");
    return std::nullopt;
}

const QList<Setting> &settings()
{
    static const QList<Setting> all = {
        {QLatin1String("backend_url"), QLatin1String("PENNYLOFT_BACKEND_URL"), &AppSettings::backendUrl,
         webAddress(Transport::HttpsUnlessLocal, Empty::Allowed)},
        {QLatin1String("backend_key"), QLatin1String("PENNYLOFT_BACKEND_KEY"), &AppSettings::backendPublishableKey,
         anyText},
        {QLatin1String("fund_quote_host"), QLatin1String("PENNYLOFT_FUND_QUOTE_HOST"), &AppSettings::fundQuoteHost,
         hostName},
        {QLatin1String("fund_quote_referer"), QLatin1String("PENNYLOFT_FUND_QUOTE_REFERER"),
         &AppSettings::fundQuoteReferer, webAddress(Transport::AnyHttp, Empty::Refused)},
        {QLatin1String("update_server"), QLatin1String("PENNYLOFT_UPDATE_SERVER"), &AppSettings::updateServer,
         webAddress(Transport::HttpsUnlessLocal, Empty::Refused)},
        {QLatin1String("update_public_key"), QLatin1String("PENNYLOFT_UPDATE_PUBLIC_KEY"),
         &AppSettings::updatePublicKey, publicKey},
        {QLatin1String("ai_default_base_url"), QLatin1String("PENNYLOFT_AI_BASE_URL"), &AppSettings::aiDefaultBaseUrl,
         webAddress(Transport::HttpsUnlessLocal, Empty::Refused)},
    };
    return all;
}

// Stores value in its field if it passes the check; otherwise reports it at place.
void apply(AppSettings &target, const Setting &setting, const QString &value, const QString &place,
           QStringList &problems)
{
    QString problem;
    if (const auto stored = setting.check(value, problem))
        target.*setting.field = *stored;
    else
        problems.append(QStringLiteral("%1: %2 %3").arg(place, setting.fileKey, problem));
}

} // namespace

QByteArray AppSettings::updatePublicKeyBytes() const
{
    return publicKeyBytes(updatePublicKey);
}

AppSettings AppSettings::load(const QStringList &files, const QProcessEnvironment &environment, QStringList &problems)
{
    AppSettings loaded;
    for (const QString &path : files) {
        for (const SettingsLine &line : readSettingsFile(path, problems)) {
            if (!line.problem.isEmpty()) {
                problems.append(QStringLiteral("%1: %2").arg(line.place(), line.problem));
                continue;
            }
            const auto setting = std::find_if(settings().cbegin(), settings().cend(),
                                              [&](const Setting &s) { return s.fileKey == line.key; });
            if (setting == settings().cend()) {
                problems.append(QStringLiteral("%1: unknown key \"%2\"").arg(line.place(), line.key));
                continue;
            }
            apply(loaded, *setting, line.value, line.place(), problems);
        }
    }
    for (const Setting &setting : settings()) {
        const QString name = setting.environmentVariable;
        if (environment.contains(name))
            apply(loaded, setting, environment.value(name).trimmed(), name, problems);
    }
    return loaded;
}

AppSettings AppSettings::load()
{
    QStringList problems;
    const AppSettings loaded = load(settingsFiles(), QProcessEnvironment::systemEnvironment(), problems);
    for (const QString &problem : problems)
        qCWarning(lcStore).noquote() << problem;
    return loaded;
}

QStringList AppSettings::settingsFiles()
{
    const QString fileName = QStringLiteral("pennyloft.conf");
    const QDir userFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/Pennyloft"));
    return {QDir(QCoreApplication::applicationDirPath()).filePath(fileName), userFolder.filePath(fileName)};
}
