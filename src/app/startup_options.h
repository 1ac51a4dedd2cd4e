#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of this run of the program.
struct StartupOptions
{
    enum class Theme { System, Light, Dark };

    QString screenshotPath;          // render the window into this PNG and quit
    int screenshotDelayMs = 900;     // time after the first frame, so entry animations finish
    QString route;                   // location to open instead of "/"
    Theme theme = Theme::System;
    QSize windowSize{440, 880};
    bool demoData = false;           // fill the throw-away user's ledger before the first frame

    // Parses the program's arguments; on a malformed one returns nothing and sets *error.
    static std::optional<StartupOptions> parse(const QStringList &arguments, QString *error);
};
