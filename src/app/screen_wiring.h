#pragma once

#include "core/view/screen_services.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class AppContainer;
class AuthController;
class LedgerExportAction;

// Hands every screen's state class its services (see ScreenServices): while it lives, a state
// that QML makes gets repositories, collections and operations of the given container and
// sign-in; destroying it takes them back. Both must outlive it. A new screen adds its install
// call here.
class ScreenWiring
{
public:
    ScreenWiring(AppContainer *container, AuthController *auth);
    ~ScreenWiring();
    ScreenWiring(const ScreenWiring &) = delete;
    ScreenWiring &operator=(const ScreenWiring &) = delete;

private:
    template<typename State>
    void install(std::function<typename State::Services()> make)
    {
        ScreenServices<State>::install(std::move(make));
        m_uninstalls.push_back(&ScreenServices<State>::uninstall);
    }

    void installTransactionScreens();
    void installAssetScreens();
    void installBudgetScreens();
    void installCashbackScreens();
    void installEditors();
    void installStatisticsScreen();
    void installAiScreen();
    void installImportScreens();

    AppContainer *m_container;
    QPointer<AuthController> m_auth;
    std::vector<void (*)()> m_uninstalls;
    // The window's Ctrl+E, registered with AppContext as the global action "export".
    std::unique_ptr<LedgerExportAction> m_ledgerExport;
};
