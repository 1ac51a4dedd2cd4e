#include "app/startup_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The program's options, declared once for parsing and for the help text.
struct Options
{
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Render the window into <file> (PNG) and quit."),
                                  QStringLiteral("file")};
    QCommandLineOption delay{QStringLiteral("screenshot-delay"),
                             QStringLiteral("Milliseconds to wait after the first frame (default 900)."),
                             QStringLiteral("ms")};
    QCommandLineOption route{QStringLiteral("route"), QStringLiteral("Open this location, for example /transactions."),
                             QStringLiteral("path")};
    QCommandLineOption theme{QStringLiteral("theme"), QStringLiteral("light, dark or system (default)."),
                             QStringLiteral("theme")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("Window size, for example 440x880 (screenshots: 440x880)."),
                            QStringLiteral("WxH")};
    QCommandLineOption demoData{
        QStringLiteral("demo-data"),
        QStringLiteral("With --screenshot: fill the throw-away user's ledger with sample data.")};
    QCommandLineOption restoreBackup{
        QStringLiteral("restore-backup"),
        QStringLiteral("Put the backup <file> in place of the local database and quit. "
                       "Pennyloft must be closed; the replaced database is kept beside it."),
        QStringLiteral("file")};
    QCommandLineOption importPreview{
        QStringLiteral("import-preview"),
        QStringLiteral("Print the rows of the bill <file> as JSON, as the import would read "
                       "them, and quit. Changes no data."),
        QStringLiteral("file")};
    QCommandLineOption demoAi{QStringLiteral("demo-ai"),
                              QStringLiteral("With --demo-data: set the AI service to a stand-in that answers with a "
                                             "sample report (report) or never answers (slow)."),
                              QStringLiteral("mode")};

    void addTo(QCommandLineParser &parser) const
    {
        // "-platform" is one word, as the toolkit reads it, and not the letters -p -l -a …,
        // among which a -v or -h would be taken for --version or --help.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral("Pennyloft bookkeeping"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({screenshot, delay, route, theme, size, demoData, restoreBackup, importPreview, demoAi});
    }
};

} // namespace

QString StartupOptions::helpText()
{
    QCommandLineParser parser;
    Options().addTo(parser);
    return parser.helpText();
}

QString StartupOptions::versionText()
{
    return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
}

std::optional<StartupOptions> StartupOptions::parse(const QStringList &arguments, QString *error,
                                                    bool toolkitOptionsTaken)
{
    QCommandLineParser parser;
    const Options declared;
    declared.addTo(parser);
    const auto &[screenshot, delay, route, theme, size, demoData, restoreBackup, importPreview, demoAi] = declared;

    // Before the toolkit has taken its options out, an unknown option may be one of them.
    if (!parser.parse(arguments) && (toolkitOptionsTaken || parser.unknownOptionNames().isEmpty())) {
        *error = parser.errorText();
        return std::nullopt;
    }

    StartupOptions options;
    if (parser.isSet(QStringLiteral("help"))) {
        options.request = Request::Help;
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.request = Request::Version;
        return options;
    }
    if (parser.isSet(restoreBackup)) {
        options.request = Request::RestoreBackup;
        options.backupPath = parser.value(restoreBackup);
        return options;
    }
    if (parser.isSet(importPreview)) {
        options.request = Request::ImportPreview;
        options.billPath = parser.value(importPreview);
        return options;
    }

    options.screenshotPath = parser.value(screenshot);
    if (parser.isSet(delay)) {
        bool ok = false;
        options.screenshotDelayMs = parser.value(delay).toInt(&ok);
        if (!ok || options.screenshotDelayMs < 0) {
            *error = QStringLiteral("--screenshot-delay takes a number of milliseconds, not \"%1\"")
                         .arg(parser.value(delay));
            return std::nullopt;
        }
    }
    options.demoData = parser.isSet(demoData);
    if (options.demoData && options.screenshotPath.isEmpty()) {
        *error = QStringLiteral("--demo-data works only with --screenshot");
        return std::nullopt;
    }
    options.demoAi = parser.value(demoAi);
    if (!options.demoAi.isEmpty() && options.demoAi != u"report" && options.demoAi != u"slow") {
        *error = QStringLiteral("--demo-ai takes report or slow, not \"%1\"").arg(options.demoAi);
        return std::nullopt;
    }
    if (!options.demoAi.isEmpty() && !options.demoData) {
        *error = QStringLiteral("--demo-ai works only with --demo-data");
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
            *error =
                QStringLiteral("--size takes WIDTHxHEIGHT, for example 440x880, not \"%1\"").arg(parser.value(size));
            return std::nullopt;
        }
        options.windowSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return options;
}
