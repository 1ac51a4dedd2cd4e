#include "server/local_server.h"
#include "server/shutdown_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pennyloft-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pennyloft's local backend: sign-in, tables and change streams."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the database and signing secret."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one (default 54321)."),
                                        QStringLiteral("N"), QStringLiteral("54321"));
    const QCommandLineOption confirmOption(QStringLiteral("confirm-email"),
                                           QStringLiteral("Sign-up returns no session until the e-mail address is confirmed."));
    parser.addOptions({dataOption, listenOption, portOption, confirmOption});
    parser.process(app);

    QTextStream err(stderr);
    LocalServerOptions options;
    options.dataDir = parser.isSet(dataOption)
                          ? parser.value(dataOption)
                          : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("pennyloft-server"));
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
