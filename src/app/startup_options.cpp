#include "app/startup_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

std::optional<StartupOptions> StartupOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pennyloft bookkeeping"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window into <file> (PNG) and quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption delay(QStringLiteral("screenshot-delay"),
                                   QStringLiteral("Milliseconds to wait after the first frame (default 900)."),
                                   QStringLiteral("ms"));
    const QCommandLineOption route(QStringLiteral("route"),
                                   QStringLiteral("Open this location, for example /transactions."),
                                   QStringLiteral("path"));
    const QCommandLineOption theme(QStringLiteral("theme"),
                                   QStringLiteral("light, dark or system (default)."),
                                   QStringLiteral("theme"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Window size, for example 440x880."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption demoData(QStringLiteral("demo-data"),
                                      QStringLiteral("With --screenshot: fill the throw-away user's ledger with sample data."));
    parser.addOptions({screenshot, delay, route, theme, size, demoData});

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    StartupOptions options;
    options.screenshotPath = parser.value(screenshot);
    if (parser.isSet(delay)) {
        bool ok = false;
        options.screenshotDelayMs = parser.value(delay).toInt(&ok);
        if (!ok || options.screenshotDelayMs < 0) {
            *error = QStringLiteral("--screenshot-delay takes a number of milliseconds, not \"%1\"").arg(parser.value(delay));
            return std::nullopt;
        }
    }
    options.demoData = parser.isSet(demoData);
    if (options.demoData && options.screenshotPath.isEmpty()) {
        *error = QStringLiteral("--demo-data works only with --screenshot");
        return std::nullopt;
    }
    options.route = parser.value(route);
    if (!options.route.isEmpty() && !options.route.startsWith(u'/')) {
        *error = QStringLiteral("--route takes a path starting with /, not \"%1\"").arg(options.route);
        return std::nullopt;
    }
    if (parser.isSet(theme)) {
        const QString value = parser.value(theme).toLower();
        if (value == u"light")
            options.theme = Theme::Light;
        else if (value == u"dark")
            options.theme = Theme::Dark;
        else if (value != u"system") {
            *error = QStringLiteral("--theme takes light, dark or system, not \"%1\"").arg(parser.value(theme));
            return std::nullopt;
        }
    }
    if (parser.isSet(size)) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
        const auto match = pattern.match(parser.value(size));
        if (!match.hasMatch()) {
            *error = QStringLiteral("--size takes WIDTHxHEIGHT, for example 440x880, not \"%1\"").arg(parser.value(size));
            return std::nullopt;
        }
        options.windowSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return options;
}
