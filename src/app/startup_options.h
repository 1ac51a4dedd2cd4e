#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of this run of the program.
//
// The command line is read before the window toolkit starts, so that the requests that need
// no window (help, the version, restoring a backup, previewing a bill) work without a display. The toolkit takes
// its own options (-platform, -style, …) out of the arguments only when it starts: read before
// that, an unknown option is let through for it; the arguments it leaves are read again once
// it has started, and then an unknown option is an error. Another request that needs no window
// is one more Request and option here.
struct StartupOptions
{
    enum class Request
    {
        Window, // the program itself
        Help, // --help: print the options
        Version, // --version: print the version
        RestoreBackup, // --restore-backup FILE: put a backup in place of the embedded database
        ImportPreview, // --import-preview FILE: print how a bill file would be imported
    };
    enum class Theme
    {
        System,
        Light,
        Dark
    };

    Request request = Request::Window;
    QString backupPath; // with RestoreBackup
    QString billPath; // with ImportPreview

    QString screenshotPath; // render the window into this PNG and quit
    int screenshotDelayMs = 900; // time after the first frame, so entry animations finish
    QString route; // location to open instead of "/"
    Theme theme = Theme::System;
    std::optional<QSize> windowSize; // none: where the window was last, or as at first start
    bool demoData = false; // fill the throw-away user's ledger before the first frame
    // With demoData: point the AI settings at a stand-in service that answers with a sample
    // report ("report") or never answers ("slow"); empty leaves them unset.
    QString demoAi;

    // Parses the program's arguments (the first is the program itself). toolkitOptionsTaken:
    // the window toolkit has taken its own options out, so an unknown option is an error. On
    // a malformed argument returns nothing and sets *error.
    static std::optional<StartupOptions> parse(const QStringList &arguments, QString *error, bool toolkitOptionsTaken);

    // What --help and --version print. Need a QCoreApplication (not a window).
    static QString helpText();
    static QString versionText();
};
