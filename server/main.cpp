#include "server/local_server.h"
#include "server/shutdown_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

namespace {

// A whole number of at least `least` given for an option; nothing (and a message) otherwise.
std::optional<qint64> numberOption(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 least,
                                   QTextStream &err)
{
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < least) {
        err << "--" << option.names().first() << " takes a whole number of at least " << least << ", not "
            << parser.value(option) << Qt::endl;
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pennyloft-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pennyloft's local backend: sign-in, tables and change streams."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Folder of the database and signing secret."), QStringLiteral("DIR"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one (default 54321)."),
                                        QStringLiteral("N"), QStringLiteral("54321"));
    const QCommandLineOption confirmOption(
        QStringLiteral("confirm-email"),
        QStringLiteral("Sign-up returns no session until the e-mail address is confirmed."));
    // The limits against abuse; their defaults are those of LocalServerOptions.
    const LocalServerOptions defaults;
    const auto seconds = [](std::chrono::milliseconds time) { return QString::number(time.count() / 1000); };
    const QCommandLineOption connectionsOption(
        QStringLiteral("max-connections"),
        QStringLiteral(
            "Open HTTP connections; past them one that is closing, else the longest-idle one, is closed (default %1).")
            .arg(defaults.http.maxConnections),
        QStringLiteral("N"), QString::number(defaults.http.maxConnections));
    const QCommandLineOption bodyOption(
        QStringLiteral("max-body-size"),
        QStringLiteral("Largest request body in bytes; larger ones get 413 (default %1).")
            .arg(defaults.http.maxBodyBytes),
        QStringLiteral("BYTES"), QString::number(defaults.http.maxBodyBytes));
    const QCommandLineOption headerTimeoutOption(
        QStringLiteral("header-timeout"),
        QStringLiteral("Seconds for a request's line and headers to arrive (default %1).")
            .arg(seconds(defaults.http.headerTimeout)),
        QStringLiteral("S"), seconds(defaults.http.headerTimeout));
    const QCommandLineOption bodyTimeoutOption(
        QStringLiteral("body-timeout"),
        QStringLiteral("Seconds for a request's body to arrive (default %1).").arg(seconds(defaults.http.bodyTimeout)),
        QStringLiteral("S"), seconds(defaults.http.bodyTimeout));
    const QCommandLineOption idleTimeoutOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may stay open without a request (default %1).")
            .arg(seconds(defaults.http.idleTimeout)),
        QStringLiteral("S"), seconds(defaults.http.idleTimeout));
    const QCommandLineOption signInOption(
        QStringLiteral("sign-in-limit"),
        QStringLiteral("Password checks (sign-ins, sign-ups, new passwords) one address may start "
                       "in %1 minutes; more get 429 (default %2).")
            .arg(defaults.signInAddressWindowSeconds / 60)
            .arg(defaults.signInAddressLimit),
        QStringLiteral("N"), QString::number(defaults.signInAddressLimit));
    parser.addOptions({dataOption, listenOption, portOption, confirmOption, connectionsOption, bodyOption,
                       headerTimeoutOption, bodyTimeoutOption, idleTimeoutOption, signInOption});
    parser.process(app);

    QTextStream err(stderr);
    LocalServerOptions options;
    const auto connections = numberOption(parser, connectionsOption, 1, err);
    const auto bodyBytes = numberOption(parser, bodyOption, 0, err);
    const auto headerTimeout = numberOption(parser, headerTimeoutOption, 1, err);
    const auto bodyTimeout = numberOption(parser, bodyTimeoutOption, 1, err);
    const auto idleTimeout = numberOption(parser, idleTimeoutOption, 1, err);
    const auto signInLimit = numberOption(parser, signInOption, 1, err);
    if (!connections || !bodyBytes || !headerTimeout || !bodyTimeout || !idleTimeout || !signInLimit)
        return 2;
    options.http.maxConnections = int(std::min<qint64>(*connections, 1'000'000));
    options.http.maxBodyBytes = *bodyBytes;
    options.http.headerTimeout = std::chrono::seconds(*headerTimeout);
    options.http.bodyTimeout = std::chrono::seconds(*bodyTimeout);
    options.http.idleTimeout = std::chrono::seconds(*idleTimeout);
    options.signInAddressLimit = int(std::min<qint64>(*signInLimit, 1'000'000));
    options.dataDir = parser.isSet(dataOption)
        ? parser.value(dataOption)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
              .filePath(QStringLiteral("pennyloft-server"));
    if (!options.address.setAddress(parser.value(listenOption))) {
        err << "Not an IP address: " << parser.value(listenOption) << Qt::endl;
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "Not a port number: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    options.port = quint16(port);
    options.requireEmailConfirmation = parser.isSet(confirmOption);

    LocalServer server(options);
    QString error;
    if (!server.start(&error)) {
        err << error << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << "Pennyloft server listening on " << server.url().toString() << Qt::endl;
    out << "Publishable key: " << server.anonKey() << Qt::endl;
    quitOnShutdownSignals();
    return app.exec();
}
