#pragma once

#include "app/app_root.h"
#include "app/demo_ai_service.h"
#include "app/startup_options.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

class QCoreApplication;
class QQuickWindow;
class WindowPlaceKeeper;

// The program as a screenshot takes it (--screenshot): a throw-away embedded backend with a
// freshly signed-up user, so it never shows or changes the user's own data; with --demo-data
// the example ledger and with --demo-ai the stand-in AI service; the window at the asked size;
// and a picture of it once it has settled, after which the program ends. Without
// --screenshot every step leaves the ordinary start as it is.
class ShowcaseMode
{
public:
    explicit ShowcaseMode(const StartupOptions &options);

    bool active() const { return !m_options.screenshotPath.isEmpty(); }
    // Where the preferences and the backend's data live for this run.
    QString dataFolder() const;

    // A throw-away run syncs with no hosted backend, checks for no update and keeps its
    // session in memory; the ordinary one keeps it in the system's credential store.
    void adjust(AppRoot::Options &rootOptions) const;
    // Starts the stand-in AI service when asked for; the failure's text when it cannot.
    std::optional<QString> startStandIns();
    // After the root has started: the throw-away user, the example ledger and the AI
    // settings. Throws AppError.
    QCoro::Task<> prepare(AppRoot *root);

    // Shows the window: at the asked size, or where the user left it.
    void show(WindowPlaceKeeper &placeKeeper) const;
    // Takes the picture once the window has settled and then ends the program.
    void captureWhenSettled(QQuickWindow *window, QCoreApplication *app) const;

private:
    const StartupOptions &m_options;
    QTemporaryDir m_throwAwayData;
    DemoAiService m_demoAi;
    QUrl m_demoAiBaseUrl;
};
